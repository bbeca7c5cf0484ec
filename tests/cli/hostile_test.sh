#!/usr/bin/env bash
# Inputs that must neither stall nor crash: FIFOs and devices named like
# pictures, raw files of 2 GiB and more, a JPEG of empty scans, arithmetic-coded
# JPEGs, damaged JPEGs in every command, and a picture too wide for JPEG.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"

within() { # WANT ARGS...: like status, but a run still going after 10 s fails
    local want=$1
    shift
    timeout 10 "$cli" "$@" >out.txt 2>err.txt
    local got=$?
    if [[ $got == "$want" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: quorvel-cli $* gave $got, want $want: $(cat err.txt)"; fi
}
err_has() { check "stderr [$(cat err.txt)] has [$1]" grep -qF -- "$1" err.txt; }

# FIFOs and a character device: refused at once, never waited on.
mkfifo x.bmp x.jpg x.raw
ln -s /dev/zero zero.raw
for args in "info x.bmp" "convert x.jpg out.bmp" "info x.raw --in-bits 8 --size 400x300" \
    "autosize x.raw --in-bits 8" "convert zero.raw out.bmp --in-bits 8 --autosize"; do
    read -ra words <<<"$args"
    within 1 "${words[@]}"
    err_has "(not a regular file)"
done
check "nothing written from a FIFO" test ! -e out.bmp

# Raw files of 2 GiB and more (sparse): the true length, no crash, at once.
for length in 2147483647 2147483648 5368709120; do
    truncate -s "$length" big.raw
    within 1 info big.raw --in-bits 24 --size 400x300
    err_has "but the file holds $length"
    within 1 autosize big.raw --in-bits 8 --clicks 4
    err_has "The raw file holds $length bytes; a raw picture of at most 1300 x 1000 pixels holds at most 3900000"
    within 1 convert big.raw big.bmp --in-bits 8 --autosize
    err_has "The raw file holds $length bytes"
done
check "nothing written from a long raw file" test ! -e big.bmp

# A progressive JPEG claiming 16384 x 16384 whose 1,000 scans hold nothing.
within 1 info scan-bomb.jpg
err_has "scan-bomb.jpg: JPEG error #"
err_has "its scans would decode more blocks than a file of its length can code"

# Arithmetic-coded flat pictures of a few hundred bytes open.
within 0 info arith-white.jpg
check "1000 x 1000 arithmetic-coded: $(cat out.txt) $(cat err.txt)" test "$(cat out.txt)" == "1000x1000 rgb24"
within 0 convert arith-flat.jpg flat.bmp
check "4000 x 3000 arithmetic-coded gray converts" test "$("$cli" info flat.bmp)" == "4000x3000 rgb24"

# A damaged JPEG: every command says so, and goes on with the filler.
for file in truncated.jpg stops.jpg; do
    for args in "info $file" "convert $file d.bmp" "filter lowpass $file d.bmp" "equalize $file d.bmp" \
        "histogram $file" "export hex $file d.c" "rotate $file d.bmp --angle 30" "zoom $file d.bmp --position 5"; do
        read -ra words <<<"$args"
        within 0 "${words[@]}"
        err_has "quorvel-cli: warning: The file $file is damaged; part of the picture is filler ("
    done
done
within 0 info colour.jpg
check "a whole JPEG gives no warning: $(cat err.txt)" test ! -s err.txt

# Wider than a JPEG holds.
within 1 convert wide.bmp wide.jpg
err_has "wide.jpg: The picture is 65536 x 2 pixels; a JPEG file holds at most 65500 pixels a side"
check "no JPEG written" test ! -e wide.jpg
within 0 convert wide.bmp wide.raw --out-bits 8

finish
