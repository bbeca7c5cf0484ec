#!/usr/bin/env bash
# The XBM pictures quorvel-cli writes, read by ImageMagick (skipped where it is
# not installed: exit 77): the size it reads, and its black pixels are the
# set bits of the same picture in mono-msb, as PBM keeps them.
set -u
cli=$1
make_fixtures=$2
convert=/usr/bin/convert
[[ -x $convert ]] && "$convert" -version 2>/dev/null | grep -q ImageMagick || { echo "ImageMagick not installed: skipped"; exit 77; }
source "$(dirname "$0")/harness.sh"

for picture in v4.bmp indexed1.bmp photo-1600x1200.jpg; do
    for dither in none floyd-steinberg; do
        stem=${picture%.*}-$dither
        "$cli" export mono-lsb "$picture" "$stem.xbm" --dither "$dither" --check >/dev/null
        "$cli" export mono-msb "$picture" "$stem.bin" --dither "$dither"
        want=$("$cli" info "$picture" | cut -d' ' -f1 | tr x ' ')
        check "$stem.xbm: size" test "$(/usr/bin/identify -format '%w %h' "$stem.xbm" 2>&1)" == "$want"
        "$convert" "$stem.xbm" "$stem.pbm"
        # A P4 PBM: "P4", the size, then rows of whole bytes, leftmost pixel in bit 7, 1 = black.
        tail -c "$(stat -c %s "$stem.bin")" "$stem.pbm" > "$stem.pbm-bits"
        check "$stem.xbm: pixels" cmp -s "$stem.pbm-bits" "$stem.bin"
    done
done
finish
