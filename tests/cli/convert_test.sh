#!/usr/bin/env bash
# quorvel-cli convert and autosize on files made by make_fixtures.
set -u
cli=$1 make_fixtures=$2 group=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$make_fixtures" "$dir" || exit 1
cd "$dir" || exit 1
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); printf 'FAIL: %s\n' "$*"; }
# run STATUS ARGS...: the exit status must be STATUS
run() {
    local want=$1
    shift
    "$cli" "$@" >out.txt 2>err.txt
    local got=$?
    if [[ $got == "$want" ]]; then ok; else bad "quorvel-cli $* exited $got, want $want: $(cat err.txt)"; fi
}
info_is() { # FILE WANT
    local got
    got=$("$cli" info "$1" 2>&1)
    if [[ $got == "$2" ]]; then ok; else bad "info $1: [$got], want [$2]"; fi
}
same() { if cmp -s "$1" "$2"; then ok; else bad "$1 and $2 differ"; fi; }
absent() { if [[ ! -e $1 ]]; then ok; else bad "$1 was left behind"; fi; }
err_has() { if grep -qF -- "$1" err.txt; then ok; else bad "stderr [$(cat err.txt)] lacks [$1]"; fi; }

case $group in
bmp)
    # A BMP read and written unchanged keeps its pixel format and table.
    for f in rgb24 topdown os2 v5 indexed8 indexed8-short indexed4 indexed1 rle8 rle4 rgb555 rgb565 rgb444 rgb32; do
        run 0 convert "$f.bmp" "out-$f.bmp"
        want=$("$cli" info "$f.bmp")
        info_is "out-$f.bmp" "$want"
        run 0 convert "out-$f.bmp" "again-$f.bmp"
        same "out-$f.bmp" "again-$f.bmp"
    done
    ;;
jpeg)
    run 0 convert rgb24.bmp a.jpg
    info_is a.jpg "640x480 rgb24"
    run 0 convert indexed8.bmp gray.JPG
    info_is gray.JPG "256x256 rgb24"        # a gray picture is stored in colour
    run 0 convert colour.jpg c.bmp
    info_is c.bmp "640x480 rgb24"
    run 0 convert gray.jpg g.bmp
    info_is g.bmp "256x256 rgb24"           # the decoded gray JPEG is written as 24 bits
    run 0 convert rgb24.bmp b.jpeg
    info_is b.jpeg "640x480 rgb24"
    run 0 convert b.jpeg b.jfif
    info_is b.jfif "640x480 rgb24"
    run 0 convert colour.jpg c.rawjpg       # jpg is tested before raw
    info_is c.rawjpg "640x480 rgb24"
    ;;
raw)
    for bits in 8 16 24; do
        run 0 convert "p$bits.raw" "same$bits.raw" --in-bits "$bits" --size 400x300 --out-bits "$bits"
        same "p$bits.raw" "same$bits.raw"
        run 0 convert "p$bits.raw" "via$bits.bmp" --in-bits "$bits" --autosize
        info_is "via$bits.bmp" "375x320 rgb24"
        run 0 convert "p$bits.raw" "sized$bits.bmp" --in-bits "$bits" --size 400x300
        run 0 convert "sized$bits.bmp" "back$bits.raw" --out-bits "$bits"
        same "p$bits.raw" "back$bits.raw"
    done
    run 0 convert rgb24.bmp r.raw --out-bits 16
    if [[ $(stat -c %s r.raw) == $((640 * 480 * 2)) ]]; then ok; else bad "r.raw has the wrong length"; fi
    ;;
failures)
    run 1 convert p8.raw x.bmp --in-bits 8 --size 400x301
    err_has "400x301 at 8 bits needs 120400 bytes, but the file holds 120000"
    absent x.bmp
    run 1 convert odd16.raw x.bmp --in-bits 16 --autosize
    err_has "120001 bytes"
    run 1 convert prime.raw x.bmp --in-bits 8 --autosize
    err_has "no size from 10x10 to 1300x1000"
    run 1 convert empty.raw x.bmp --in-bits 8 --autosize
    run 1 convert missing.raw x.bmp --in-bits 8 --size 400x300
    err_has "Cannot open file missing.raw"
    run 1 convert truncated.bmp x.jpg
    err_has "truncated.bmp: Bitmap image is not valid"
    absent x.jpg
    run 1 convert rgb24.bmp no/such/dir/x.jpg
    err_has "Cannot create file no/such/dir/x.jpg"
    printf 'keep me' >keep.bmp
    run 1 convert truncated.bmp keep.bmp
    if [[ $(cat keep.bmp) == "keep me" ]]; then ok; else bad "a failed convert changed keep.bmp"; fi
    run 2 convert p8.raw x.bmp --size 400x300
    run 2 convert p8.raw x.bmp --in-bits 8
    run 2 convert p8.raw x.bmp --in-bits 12 --size 400x300
    run 2 convert p8.raw x.bmp --in-bits 8 --size 5x5
    run 2 convert rgb24.bmp x.raw
    run 2 convert rgb24.bmp x.tif
    err_has "x.tif: Unknown picture file extension (.tif)"
    run 2 convert rgb24.bmp x.bmp --in-bits 8
    run 2 convert rgb24.bmp
    absent x.bmp
    absent x.raw
    leftovers=$(ls | grep -c 'quorvel-' || true)
    if [[ $leftovers == 0 ]]; then ok; else bad "temporary files left: $(ls | grep quorvel-)"; fi
    ;;
autosize)
    "$cli" autosize p8.raw --in-bits 8 --clicks 37 >clicks.txt
    line() { sed -n "${1}p" clicks.txt; }
    [[ $(line 1) == "375x320 in-range" ]] && ok || bad "click 1: $(line 1)"
    [[ $(line 12) == "1250x96 in-range" ]] && ok || bad "click 12: $(line 12)"
    [[ $(line 13) == "1500x80 out-of-range" ]] && ok || bad "click 13: $(line 13)"
    [[ $(line 35) == "120000x1 out-of-range" ]] && ok || bad "click 35: $(line 35)"
    [[ $(line 36) == "120001x1 no-divisor" ]] && ok || bad "click 36: $(line 36)"
    [[ $(line 37) == "375x320 in-range" ]] && ok || bad "click 37: $(line 37)"
    # The clicks go round a cycle of 36 proposals, each worked out once.
    "$cli" autosize p8.raw --in-bits 8 --clicks 108 >cycles.txt
    [[ $(for i in 1 2 3; do head -n 36 clicks.txt; done) == $(cat cycles.txt) ]] && ok || bad "three cycles differ"
    # An empty file never comes round; a million clicks stay in little memory
    # (not under the sanitizers, whose shadow memory no limit leaves room for).
    if [[ -z ${ASAN_OPTIONS:-} ]]; then
        last=$( (ulimit -v 50000; "$cli" autosize empty.raw --in-bits 8 --clicks 1000000 | tail -n 1) )
        [[ $last == "1000000x0 out-of-range" ]] && ok || bad "a million clicks on an empty file: $last"
    fi
    [[ $("$cli" autosize p16.raw --in-bits 16) == "375x320 in-range" ]] && ok || bad "16-bit proposal"
    [[ $("$cli" autosize empty.raw --in-bits 8 --clicks 2 | tr '\n' ' ') == "1x0 out-of-range 2x0 out-of-range " ]] && ok || bad "empty file"
    run 2 autosize p8.raw
    run 2 autosize p8.raw --in-bits 8 --clicks 0
    run 1 autosize missing.raw --in-bits 8
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
