#!/usr/bin/env bash
# The layers of src/: a folder includes only from itself and the folders
# below it (common, imaging, files, rawfinder, export, transform, app, then ui
# and cli), ui/toolkit not from ui/windows, ui and cli not from each other, and
# Qt only under ui/. Names every include that breaks the order.
set -u
src=${1:?usage: layering_test.sh SRC}
declare -A rank=([common]=0 [imaging]=1 [files]=2 [rawfinder]=3 [export]=4 [transform]=5 [app]=6 [ui]=7 [cli]=7)
failed=0 passed=0
while IFS= read -r file; do
    folder=${file#"$src"/}
    folder=${folder%%/*}
    [[ -n ${rank[$folder]:-} ]] || continue
    while IFS= read -r line; do
        included=${line#*\"}
        included=${included%%/*}
        [[ -n ${rank[$included]:-} ]] || continue
        if ((rank[$included] > rank[$folder])) || { [[ $included != "$folder" ]] && ((rank[$included] == rank[$folder])); }; then
            echo "FAIL: ${file#"$src"/} includes ${line#*#include } from above its layer"
            failed=$((failed + 1))
        else
            passed=$((passed + 1))
        fi
        if [[ $file == "$src"/ui/toolkit/* && $line == *'"ui/windows/'* ]]; then
            echo "FAIL: ${file#"$src"/}: the toolkit includes a window, ${line#*#include }"
            failed=$((failed + 1))
        fi
    done < <(grep -E '^#include "[a-z]+/' "$file")
    if [[ $folder != ui ]] && grep -qE '^#include <Q' "$file"; then
        echo "FAIL: ${file#"$src"/} includes Qt below ui/"
        failed=$((failed + 1))
    fi
done < <(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.inc' | sort)
echo "$passed passed, $failed failed"
((failed == 0))
