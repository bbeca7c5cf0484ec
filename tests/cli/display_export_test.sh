#!/usr/bin/env bash
# quorvel-cli export LAYOUT: the self-check, the bytes against the text tables
# of the same picture, the options and the refusals.
set -u
cli=$1
make_fixtures=$2
source "$(dirname "$0")/harness.sh"

# Every layout passes its self-check and has the size its rule reads (640 x 480).
declare -A rule=([gray8]=drawGrayscaleBitmap [mono-msb]=drawBitmap [mono-lsb]=drawXBitmap
                 [mono-pages]="SSD1306 page memory" [rgb565]=drawRGBBitmap)
declare -A size=([gray8]=307200 [mono-msb]=38400 [mono-lsb]=38400 [mono-pages]=38400 [rgb565]=614400)
for layout in gray8 mono-msb mono-lsb mono-pages rgb565; do
    got=$("$cli" export "$layout" rgb24.bmp "$layout.bin" --check)
    check "$layout: check passes" test "$got" == "check: identical under ${rule[$layout]}"
    check "$layout: $(stat -c %s "$layout.bin") bytes" test "$(stat -c %s "$layout.bin")" == "${size[$layout]}"
    "$cli" export "$layout" rgb24.bmp "$layout.h" && check "$layout: header names its rule" grep -q "layout $layout (" "$layout.h"
done

# gray8 holds the hex table's values; mono-msb of a picture 640 wide holds the
# bin table's digits (its rows need no padding).
"$cli" export hex rgb24.bmp hex.c
gray_as_hex=$(od -An -v -tx1 gray8.bin | tr -s ' \n' '\n\n' | sed '/^$/d' | sed 's/^0\(.\)$/\1/' | tr 'a-f' 'A-F' |
              sed 's/^/0x/; s/$/, /' | tr -d '\n')
check "gray8 is the hex table" test "$gray_as_hex" == "$(cat hex.c)"
"$cli" export bin rgb24.bmp bin.c
msb_as_bin=$(od -An -v -tu1 mono-msb.bin | tr -s ' \n' '\n\n' | sed '/^$/d' |
             awk '{ s = ""; for (b = 7; b >= 0; b--) s = s (int($1 / 2^b) % 2); printf "0b%s, ", s }')
check "mono-msb is the bin table" test "$msb_as_bin" == "$(cat bin.c)"

# --swap-bytes exchanges the two bytes of every value; --invert every bit.
"$cli" export rgb565 rgb24.bmp swapped.bin --swap-bytes --check >/dev/null
dd if=rgb565.bin of=swab.bin conv=swab status=none
check "--swap-bytes swaps each pair" cmp -s swapped.bin swab.bin
"$cli" export mono-msb rgb24.bmp inverted.bin --invert
sums=$(paste <(od -An -v -tu1 mono-msb.bin | tr -s ' ' '\n' | sed '/^$/d') \
             <(od -An -v -tu1 inverted.bin | tr -s ' ' '\n' | sed '/^$/d') | awk '{ print $1 + $2 }' | sort -u)
check "--invert flips every bit" test "$sums" == 255

# Threshold 0 lights every pixel, 255 only white; otsu and dithers are named in the header.
"$cli" export mono-pages indexed8.bmp all.bin --threshold 0
check "threshold 0: all lit" test "$(od -An -v -tu1 all.bin | tr -s ' ' '\n' | sed '/^$/d' | sort -u)" == 255
"$cli" export mono-msb indexed8.bmp otsu.h --threshold otsu --dither atkinson --check >/dev/null
check "otsu named" grep -q "^// Lit: gray level at or above [0-9]* (Otsu), dithering atkinson.$" otsu.h
for dither in none floyd-steinberg atkinson bayer4; do
    status 0 export mono-lsb photo-1600x1200.jpg "d-$dither.bin" --dither "$dither" --check
done
check "dithers differ" test "$(md5sum d-*.bin | cut -d' ' -f1 | sort -u | wc -l)" == 4

# Names: --name or the output's name, made identifiers.
"$cli" export gray8 os2.bmp "2 small-icons.h"
check "name from the file" grep -q "^static const uint8_t image_2_small_icons\[\] = {$" "2 small-icons.h"
check "defines from the name" grep -q "^#define IMAGE_2_SMALL_ICONS_WIDTH 20$" "2 small-icons.h"
"$cli" export rgb565 os2.bmp n.h --name "splash screen" --progmem
check "--name" grep -q "^static const uint16_t splash_screen\[\] PROGMEM = {$" n.h
"$cli" export mono-msb os2.bmp l.h --lvgl
check "--lvgl" grep -q "^static const lv_image_dsc_t l __attribute__((unused)) = {$" l.h

# The panel's picture: turned, mirrored and fitted before the layout, and checked as made.
"$cli" export mono-msb os2.bmp turned.h --rotate 90 --check >/dev/null
check "--rotate 90 swaps the sides (20 x 10)" bash -c "grep -q '^#define TURNED_WIDTH 10$' turned.h && grep -q '^#define TURNED_HEIGHT 20$' turned.h"
"$cli" export rgb565 photo-1600x1200.jpg panel.h --panel 128x64 --fit cover --check >/dev/null
check "--panel sets the size" bash -c "grep -q '^#define PANEL_WIDTH 128$' panel.h && grep -q '^#define PANEL_HEIGHT 64$' panel.h"
"$cli" export gray8 photo-1600x1200.jpg a.bin --panel 64x64 --background black --align top-left
"$cli" export gray8 photo-1600x1200.jpg b.bin --panel 64x64 --background black
check "alignment moves the picture" bash -c '! cmp -s a.bin b.bin'
check "the margins are the background" test "$(tail -c 64 a.bin | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' | sort -u)" == 0
status 2 export gray8 rgb24.bmp x.h --fit cover
status 2 export gray8 rgb24.bmp x.h --panel 0x10
status 2 export gray8 rgb24.bmp x.h --panel 10x
status 2 export gray8 rgb24.bmp x.h --rotate 45
status 2 export gray8 rgb24.bmp x.h --flip d
status 2 export gray8 rgb24.bmp x.h --panel 10x10 --background pink
status 2 export gray8 rgb24.bmp x.h --panel 10x10 --align middle

# Frames: one header of every frame and the table of them, or a header each in a folder.
cp os2.bmp second.bmp
"$cli" export mono-msb os2.bmp second.bmp --output frames.h --check >/dev/null
check "frames: the count and the table" bash -c "grep -q '^#define FRAMES_FRAME_COUNT 2$' frames.h && grep -q '^    frames_0, frames_1,$' frames.h"
printf '#include "frames.h"\nint main(void) { return frames[1][0] != frames_1[0] || sizeof frames_0 != FRAMES_FRAME_BYTES; }\n' > frames.c
check "frames compile and point at their tables" bash -c "gcc -std=c99 -Wall -Wextra -Werror -pedantic frames.c -o frames-c && ./frames-c"
mkdir -p frame-dir
"$cli" export gray8 os2.bmp second.bmp --output frame-dir/ --name clip
check "frames into a folder" test -s frame-dir/clip_0.h -a -s frame-dir/clip_1.h
status 1 export gray8 os2.bmp rgb24.bmp --output sizes.h
check "frames of two sizes: the frame named" grep -q "rgb24.bmp (frame 2) is" err.txt
status 0 export gray8 os2.bmp rgb24.bmp --output sizes.h --panel 16x16
status 2 export gray8 os2.bmp --output frames.bin
status 2 export gray8 os2.bmp --output lv.h --lvgl
check "nothing written for refused frames" test ! -e frames.bin

# Refusals: usage errors (2) and failures (1) leave no file.
status 2 export mono rgb24.bmp x.h
status 2 export mono-msb rgb24.bmp x.h --threshold 256
status 2 export mono-msb rgb24.bmp x.h --threshold -1
status 2 export mono-msb rgb24.bmp x.h --threshold
status 2 export gray8 rgb24.bmp x.h --threshold 100
status 2 export rgb565 rgb24.bmp x.h --dither bayer4
status 2 export mono-msb rgb24.bmp x.h --dither floyd
status 2 export mono-msb rgb24.bmp x.h --swap-bytes
status 2 export mono-pages rgb24.bmp x.h --lvgl
status 2 export mono-lsb rgb24.bmp x.bin --lvgl
status 2 export mono-msb rgb24.bmp x.bin --progmem
"$cli" export gray8 os2.bmp lv.bin --lvgl
check "an LVGL file image: its header, then the levels" test "$(head -c 12 lv.bin | od -An -tx1 | tr -d ' ')" == 1906000014000a0014000000
check "an LVGL file image: 12 bytes more than the levels" test "$(stat -c %s lv.bin)" == $((12 + 20 * 10))
status 2 export mono-msb rgb24.bmp x.xbm --progmem
status 2 export mono-lsb rgb24.bmp x.xbm --ram
status 2 export gray8 rgb24.bmp x.h --ram --progmem
status 2 export mono-msb rgb24.bmp x.xbm
status 2 export hex rgb24.bmp x.c --check
status 2 export mono-msb rgb24.bmp
status 1 export mono-msb missing.bmp x.h
check "missing input named" grep -q "missing.bmp" err.txt
status 1 export mono-msb text.bmp x.h
status 1 export mono-msb rgb24.bmp no-such-dir/x.h
check "output named" grep -q "no-such-dir/x.h" err.txt
check "nothing written" test ! -e x.h -a ! -e x.xbm -a ! -e x.bin -a ! -e x.c
# Alpha: a PNG's alpha kept by the layouts that hold it and checked; every
# other layout sees the picture over white, as before. alpha.png is a disc
# (alpha 255, its edge 100) in a blue field of alpha 0.
bytesOf() { od -An -v -tu1 "$@" | tr -s ' ' '\n' | sed '/^$/d'; }
declare -A alphaRule=([argb8888]=ARGB8888 [rgb565a8]=RGB565A8 [a8]=A8)
for layout in argb8888 rgb565a8 a8; do
    got=$("$cli" export "$layout" alpha.png "$layout.bin" --lvgl --check)
    check "$layout: check passes" test "$got" == "check: identical under LVGL ${alphaRule[$layout]}"
    "$cli" export "$layout" alpha.png "alpha-$layout.h" --check >/dev/null
    check "$layout: header names it" grep -q "layout $layout (" "alpha-$layout.h"
done
check "a8: 24 x 16 alpha levels after the header" test "$(stat -c %s a8.bin)" == $((12 + 24 * 16))
check "a8: the file's own levels" test "$(tail -c +13 a8.bin | bytesOf | sort -un | tr '\n' ' ')" == "0 100 255 "
check "argb8888: a transparent pixel keeps its colour (blue, green, red, alpha)" \
    test "$(tail -c +13 argb8888.bin | head -c 4 | bytesOf | tr '\n' ' ')" == "255 0 0 0 "
"$cli" export gray8 alpha.png over-white.bin
check "gray8: the transparent field is white" test "$(head -c 24 over-white.bin | bytesOf | sort -u)" == 255
"$cli" export gray8 alpha.png over-black.bin --panel 24x16 --background black
check "gray8 --background black: the transparent field is black" test "$(head -c 24 over-black.bin | bytesOf | sort -u)" == 0
check "gray8 --background black: the disc's middle as it is" test "$(tail -c +$((24 * 8 + 13)) over-black.bin | head -c 1 | bytesOf)" ==     "$(tail -c +$((24 * 8 + 13)) over-white.bin | head -c 1 | bytesOf)"
"$cli" export a8 alpha.png clear.bin --panel 24x20 --background transparent --check >/dev/null
check "transparent margins: alpha 0" test "$(head -c 48 clear.bin | bytesOf | sort -u)" == 0
"$cli" export argb8888 alpha.png black.bin --panel 24x20 --background black
check "coloured margins are opaque" test "$(head -c 96 black.bin | bytesOf | sort -u | tr '\n' ' ')" == "0 255 "
"$cli" export a8 rgb24.bmp opaque.bin
check "a picture without alpha is opaque" test "$(bytesOf opaque.bin | sort -u)" == 255
got=$("$cli" export rgb565 alpha.png masked.h --mask --check --verbose 2>names.txt)
check "--mask: checked" test "$got" == "check: identical under drawRGBBitmap with its mask"
check "--mask: the mask's array" grep -q '^static const uint8_t masked_mask\[\] __attribute__((unused)) = {$' masked.h
check "--mask: the call" grep -q 'display.drawRGBBitmap(x, y, masked, masked_mask, MASKED_WIDTH, MASKED_HEIGHT);' masked.h
check "--mask: named" grep -q '^mask masked_mask$' names.txt
"$cli" export rgb565 alpha.png unmasked.h
check "--mask: the colours are the picture's own, not laid over white" bash -c '! cmp -s masked.h unmasked.h'
status 2 export gray8 alpha.png x.h --panel 4x4 --background transparent
# --resample blends where the picture grows; it needs a panel to fit.
"$cli" export gray8 alpha.png nearest.bin --panel 72x48
"$cli" export gray8 alpha.png blended.bin --panel 72x48 --resample --check >/dev/null
check "--resample: another picture where it grows" bash -c '! cmp -s nearest.bin blended.bin'
check "--resample: levels between the nearest ones" \
    test "$(bytesOf blended.bin | sort -u | wc -l)" -gt "$(bytesOf nearest.bin | sort -u | wc -l)"
status 2 export gray8 alpha.png x.h --resample
status 2 export mono-msb alpha.png x.h --mask
status 2 export rgb565 alpha.png x.bin --mask
status 2 export rgb565 alpha.png x.h --mask --lvgl
status 2 export rgb565 alpha.png x.h --mask --swap-bytes
status 2 export rgb565 alpha.png alpha.png --mask --output x.h

# LVGL's RLE: flagged in the file image's header, checked by decompressing it
# as LVGL does; smaller where the picture repeats itself.
for layout in mono-msb a8 rgb565a8; do
    got=$("$cli" export "$layout" alpha.png "rle-$layout.bin" --lvgl --compress rle --check | tail -1)
    check "$layout: RLE checked" bash -c "[[ '$got' == 'check: identical under LVGL'\''s RLE, then '* ]]"
    check "$layout: flagged compressed" test "$(head -c 4 "rle-$layout.bin" | tail -c 2 | bytesOf | tr '\n' ' ')" == "8 0 "
    check "$layout: method RLE" test "$(head -c 13 "rle-$layout.bin" | tail -c 1 | bytesOf)" == 1
done
"$cli" export a8 alpha.png plain-a8.bin --lvgl
check "RLE shrinks the disc's alpha" test "$(stat -c %s rle-a8.bin)" -lt "$(stat -c %s plain-a8.bin)"
"$cli" export gray8 alpha.png rle.h --lvgl --compress rle
check "RLE in a header: flagged" grep -q "LV_IMAGE_FLAGS_COMPRESSED" rle.h
status 2 export gray8 alpha.png x.h --compress rle
status 2 export gray8 alpha.png x.h --lvgl --compress lz4
status 2 export gray8 alpha.png alpha.png --output x.h --compress rle

# LVGL's indexed formats: the palette before the indices, gray levels for a
# gray picture, libimagequant's for a colour one, the same at any number of
# its threads; the alpha in the palette.
declare -A paletteBytes=([i2]=16 [i4]=64 [i8]=1024)
declare -A indexBytes=([i2]=$((160 * 480)) [i4]=$((320 * 480)) [i8]=$((640 * 480)))
for layout in i2 i4 i8; do
    got=$("$cli" export "$layout" rgb24.bmp "$layout.bin" --lvgl --check)
    check "$layout: check passes" test "$got" == "check: identical under LVGL ${layout^^}"
    check "$layout: header, palette and indices" test "$(stat -c %s "$layout.bin")" == $((12 + ${paletteBytes[$layout]} + ${indexBytes[$layout]}))
    OMP_NUM_THREADS=1 "$cli" export "$layout" photo-1600x1200.jpg "one-$layout.h" --lvgl --panel 320x240 --name photo
    OMP_NUM_THREADS=8 "$cli" export "$layout" photo-1600x1200.jpg "eight-$layout.h" --lvgl --panel 320x240 --name photo
    check "$layout: the same palette and indices at 1 and 8 threads" cmp -s "one-$layout.h" "eight-$layout.h"
    check "$layout: libimagequant's palette" grep -q "a palette chosen by libimagequant, dithered" "one-$layout.h"
done
"$cli" export i2 indexed8.bmp gray-i2.bin --lvgl
check "a gray picture: the gray palette (blue, green, red, alpha)" \
    test "$(head -c 28 gray-i2.bin | tail -c 16 | bytesOf | tr '\n' ' ')" == "0 0 0 255 85 85 85 255 170 170 170 255 255 255 255 255 "
"$cli" export i4 alpha.png alpha-i4.bin --lvgl --check >/dev/null
check "i4: the transparent field is a transparent entry" bash -c \
    "tail -c +13 alpha-i4.bin | head -c 64 | od -An -v -tu1 | awk '{ for (i = 4; i <= NF; i += 4) if (\$i == 0) found = 1 } END { exit !found }'"
"$cli" export i4 alpha.png back-i4.h --lvgl
"$cli" import-c back-i4.h back-i4.png --layout i4 --name back_i4_map
check "i4 reads back" test "$("$cli" info back-i4.png)" == "24x16 rgb24"
status 2 export i4 rgb24.bmp x.h
status 2 export i4 rgb24.bmp x.bin
status 2 export i8 rgb24.bmp rgb24.bmp --output x.h --lvgl

finish
