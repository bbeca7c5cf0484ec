#!/usr/bin/env bash
# quorvel-cli import-c: every layout's header, source, XBM and LVGL map read
# back gives the picture that exports the same bytes again; the program's own
# hex and bin tables read back; arrays and sizes are chosen as asked, and
# refusals say why.
set -u
cli=$1
make_fixtures=$2
source "$(dirname "$0")/harness.sh"

values() { grep -o '0x[0-9A-F]*' "$1" | tr '\n' ' '; }
for layout in gray8 mono-msb mono-lsb mono-pages rgb565 gray4 gray2; do
    for kind in h c; do
        "$cli" export "$layout" v4.bmp "pic.$kind" --dither atkinson 2>/dev/null || "$cli" export "$layout" v4.bmp "pic.$kind"
        "$cli" import-c "pic.$kind" back.png --layout "$layout" || { check "$layout .$kind read" false; continue; }
        "$cli" export "$layout" back.png again.bin
        "$cli" export "$layout" v4.bmp meant.bin --dither atkinson 2>/dev/null || "$cli" export "$layout" v4.bmp meant.bin
        check "$layout .$kind: the same bytes again" cmp -s meant.bin again.bin
    done
done
"$cli" export mono-lsb v4.bmp icon.xbm
"$cli" import-c icon.xbm icon.bmp --layout mono-lsb && "$cli" export mono-lsb icon.bmp again.xbm
check "XBM: the same bits again" test "$(values icon.xbm)" == "$(values again.xbm)"
for layout in gray8 mono-msb rgb565; do
    "$cli" export "$layout" v4.bmp lv.h --lvgl
    "$cli" import-c lv.h lv.png --layout "$layout" && "$cli" export "$layout" lv.png lv-again.h --lvgl
    check "LVGL $layout map: the same bytes again" test "$(values lv.h)" == "$(values lv-again.h)"
done
"$cli" export rgb565 v4.bmp sw.h --swap-bytes
"$cli" import-c sw.h sw.bmp --layout rgb565 --swap-bytes && "$cli" export rgb565 sw.bmp sw-again.h --swap-bytes
check "swapped rgb565: the same values again" test "$(values sw.h)" == "$(values sw-again.h)"

# The program's own tables.
"$cli" export hex v4.bmp table.c && "$cli" import-c table.c table.bmp --layout hex --size 21x11
"$cli" export hex table.bmp table-again.c
check "hex table read back" cmp -s table.c table-again.c
"$cli" export bin v4.bmp bin.c && "$cli" import-c bin.c bin.png --layout bin --size 21x11
"$cli" export bin bin.png bin-again.c
check "bin table read back" cmp -s bin.c bin-again.c

# Choosing and refusing.
printf 'const uint8_t a[] = {1, 2};\nconst uint8_t b[] = {255, 0, 255, 0};\n' > two.c
status 1 import-c two.c x.bmp --layout gray8 --size 2x2
check "several arrays: named in the message" grep -q "several arrays (a, b)" err.txt
status 0 import-c two.c x.bmp --layout gray8 --size 2x2 --name b
status 1 import-c two.c x.bmp --layout gray8 --size 2x2 --name c
status 1 import-c two.c y.bmp --layout gray8 --size 3x3 --name b
check "the byte count it needs" grep -q "two.c: The array holds 4 bytes; gray8 of 3 x 3 pixels takes 9" err.txt
status 2 import-c two.c x.bmp --name b --size 2x2
status 2 import-c two.c x.bmp --layout mono --size 2x2 --name b
status 2 import-c two.c x.bmp --layout gray8 --name b
status 2 import-c two.c x.tif --layout gray8 --size 2x2 --name b
status 1 import-c missing.c x.bmp --layout gray8 --size 2x2
check "nothing written on failure" test ! -e y.bmp -a ! -e x.tif
finish
