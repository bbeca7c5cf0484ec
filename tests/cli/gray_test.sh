#!/usr/bin/env bash
# quorvel-cli filter, equalize, histogram and export on files made by make_fixtures.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
histogram_sum() { "$cli" histogram "$@" | awk '{ n++; s += $2 } END { print n, s }'; }

# Every filter keeps the size and the pixel format.
for f in lowpass highpass vertical-edge horizontal-edge diagonal-edge; do
    status 0 filter "$f" indexed8.bmp "out-$f.bmp"
    check "$f keeps 256x256 indexed8" test "$("$cli" info "out-$f.bmp")" == "256x256 indexed8 colours=256"
done
status 2 filter blur indexed8.bmp x.bmp
status 2 filter lowpass indexed8.bmp x.tif
check "no output after a usage error" test ! -e x.bmp

# The histogram has 256 lines that count every pixel; --graph writes the window's picture.
check "histogram of 640x480" test "$(histogram_sum rgb24.bmp)" == "256 307200"
status 0 histogram colour.jpg --graph graph.bmp
check "graph is 256x234" test "$("$cli" info graph.bmp)" == "256x234 rgb24"
status 0 histogram p8.raw --in-bits 8 --size 400x300
check "raw histogram" test "$(histogram_sum p8.raw --in-bits 8 --size 400x300)" == "256 120000"

# A photograph larger than 1300 x 1000: one level per pixel, everywhere.
check "large histogram" test "$(histogram_sum photo-1600x1200.jpg)" == "256 1920000"
status 0 export hex photo-1600x1200.jpg big.c
check "one hex entry per pixel" test "$(grep -o ', ' big.c | wc -l)" == 1920000
status 0 export bin photo-1600x1200.jpg big-bin.c
check "one bin entry per 8 pixels" test "$(grep -o '0b' big-bin.c | wc -l)" == 240000
status 0 equalize photo-1600x1200.jpg big-eq.bmp
check "equalized large photo" test "$("$cli" info big-eq.bmp)" == "1600x1200 rgb24"
check "the equalized photo counts every pixel" test "$(histogram_sum big-eq.bmp)" == "256 1920000"

# Exports: the bytes of the text, no line break.
status 0 export hex indexed1.bmp t.c
check "hex table of 77x5 has no line break" test "$(wc -l <t.c)" == 0
status 2 export oct indexed1.bmp t.c
status 1 export hex indexed1.bmp no/such/t.c

finish
