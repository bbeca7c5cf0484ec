#!/usr/bin/env bash
# quorvel-cli's bash completion: commands, options, option values and file
# names by extension, and every command and option quorvel-cli itself lists.
# Usage: completion_test.sh COMPLETION_FILE QUORVEL_CLI
set -uo pipefail
completion=$1 cli=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
# shellcheck disable=SC1090
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.bmp b.JPG c.raw d.txt e.jpeg f.jfif g.png table.c table.dat logo.h logo.xbm logo.bin
mkdir folder

# Completes LINE (the cursor at its end) and prints the candidates sorted, one a line.
complete_line() {
    local line=$1
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _quorvel_cli quorvel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

check() { # LINE EXPECTED...: the candidates are exactly EXPECTED
    local line=$1
    shift
    local got expected
    got=$(complete_line "$line" | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [[ $got == "$expected" ]] || fail "'$line': got [$got], expected [$expected]"
}

pictures=(a.bmp b.JPG c.raw e.jpeg f.jfif folder)
check "quorvel-cli " info convert autosize filter equalize histogram export rotate zoom guess import-c --help --version --threads
check "quorvel-cli co" convert
check "quorvel-cli --v" --version
check "quorvel-cli info " "${pictures[@]}"
check "quorvel-cli convert a.bmp " "${pictures[@]}"
check "quorvel-cli convert a.bmp --" --in-bits --size --autosize --layout --out-bits --threads --help --
check "quorvel-cli convert c.raw out.bmp --layout rgb5" rgb565be-bgr: rgb565le: rgb565be: rgb555le:
check "quorvel-cli convert c.raw out.bmp --layout g" guess gray8: gray16le: gray16be:
check "quorvel-cli guess --" --top --json --threads --help --
check "quorvel-cli guess " a.bmp b.JPG c.raw d.txt e.jpeg f.jfif g.png table.c table.dat logo.h logo.xbm logo.bin folder
check "quorvel-cli convert c.raw out.raw --in-bits " 8 16 24
check "quorvel-cli convert c.raw out.raw --out-bits 1" 16
check "quorvel-cli convert c.raw --size " 
check "quorvel-cli autosize --" --in-bits --clicks --threads --help --
check "quorvel-cli filter " lowpass highpass vertical-edge horizontal-edge diagonal-edge
check "quorvel-cli filter --in-bits 8 " lowpass highpass vertical-edge horizontal-edge diagonal-edge
check "quorvel-cli filter h" highpass horizontal-edge
check "quorvel-cli filter lowpass " "${pictures[@]}"
check "quorvel-cli export " hex bin gray8 mono-msb mono-lsb mono-pages rgb565 gray4 gray2 argb8888 rgb565a8 a8 i2 i4 i8
check "quorvel-cli export hex " "${pictures[@]}"
check "quorvel-cli export hex a.bmp " table.c table.dat folder
check "quorvel-cli export mono-lsb a.bmp " logo.h logo.xbm logo.bin folder
check "quorvel-cli export --threshold otsu mono-msb a.bmp " logo.h logo.xbm logo.bin folder
check "quorvel-cli export mono-msb a.bmp logo.h --dither " none floyd-steinberg atkinson bayer4
check "quorvel-cli export mono-msb a.bmp logo.h --threshold " otsu
check "quorvel-cli export mono-msb a.bmp logo.h --name "
check "quorvel-cli histogram a.bmp --graph " "${pictures[@]}"
check "quorvel-cli histogram a.bmp --" --in-bits --size --autosize --graph --threads --help --
check "quorvel-cli rotate a.bmp r.bmp --algorithm " veltrin own
check "quorvel-cli rotate a.bmp r.bmp --" --in-bits --size --autosize --angle --algorithm --threads --help --
check "quorvel-cli zoom a.bmp z.bmp --interpolation " none bilinear
check "quorvel-cli zoom a.bmp z.bmp --position 1" 1 10 11 12 13 14 15 16 17 18 19
check "quorvel-cli convert -- " "${pictures[@]}"
check "quorvel-cli --threads " 
check "quorvel-cli --threads 4 " info convert autosize filter equalize histogram export rotate zoom guess import-c --help --version --threads
check "quorvel-cli --threads 4 filter " lowpass highpass vertical-edge horizontal-edge diagonal-edge
check "quorvel-cli --threads 4 rotate a.bmp r.bmp --algorithm " veltrin own
check "quorvel-cli filter --threads 2 " lowpass highpass vertical-edge horizontal-edge diagonal-edge

# Every command quorvel-cli lists is completed, with every option its usage names.
mapfile -t listed < <("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
((${#listed[@]} > 0)) || fail "quorvel-cli --help lists no commands"
completed=$(complete_line "quorvel-cli " | tr '\n' ' ')
for command in "${listed[@]}"; do
    [[ " $completed " == *" $command "* ]] || fail "command '$command' is not completed"
    options=$(complete_line "quorvel-cli $command a.bmp --" | tr '\n' ' ')
    for option in $("$cli" "$command" --help | head -1 | grep -o -- '--[a-z-]*'); do
        [[ " $options " == *" $option "* ]] || fail "option '$option' of '$command' is not completed"
    done
done

# Every option the tool's own help names (--threads) is completed with every command.
for option in $("$cli" --help | sed -n '/^--/p' | grep -o -- '^--[a-z-]*'); do
    [[ " $(complete_line "quorvel-cli " | tr '\n' ' ') " == *" $option "* ]] || fail "option '$option' is not completed first"
    [[ " $(complete_line "quorvel-cli zoom a.bmp --" | tr '\n' ' ') " == *" $option "* ]] || fail "option '$option' is not completed after a command"
done

# Every display layout export lists is completed as its first argument.
kinds=$(complete_line "quorvel-cli export " | tr '\n' ' ')
for layout in $("$cli" export --help | sed -n '/^export LAYOUT/,/^OUT by/p' | awk '/^  [a-z]/ { print $1 }'); do
    [[ " $kinds " == *" $layout "* ]] || fail "layout '$layout' of export is not completed"
done

((failures == 0)) && echo "all completions as expected"
((failures == 0))
