#!/usr/bin/env bash
# quorvel-cli guess on files that are pictures already, written by real
# programs from the scene: their own header's layout comes first, with its
# reason, and reads as the writer's picture. ImageMagick is needed (the
# project's dependencies bring it); Pillow, netpbm and Xvfb with xwd are used
# where present.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
convert=/usr/bin/convert compare=/usr/bin/compare
[[ -x $convert && -x $compare ]] || { echo "ImageMagick is missing"; exit 77; }
first() { "$cli" guess "$1" --top 1 2>err.txt; }
has() { [[ $1 == *"$2"* ]]; }
# FILE WANT [PICTURE]: the first line, and the picture it reads against the
# writer's own reading of FILE (or against PICTURE).
known() {
    local file=$1 want=$2 picture=${3:-$1} line
    line=$(first "$file")
    check "$file: [$line]" test "$line" == "$want"
    "$cli" convert "$file" "read-$file.bmp" --layout guess 2>err.txt
    check "$file reads as its writer's picture" test "$("$compare" -metric AE -fuzz 1% "read-$file.bmp" "$picture" null: 2>&1)" == 0
}

"$convert" scene.bmp -type TrueColor BMP3:im3.bmp
known im3.bmp "203x141 bgr24 offset 54 stride 612 bottom-up score 0.99 (BMP header, rows bottom-up)"
"$convert" scene.bmp -type TrueColor BMP:im5.bmp
known im5.bmp "203x141 bgr24 offset 138 stride 612 bottom-up score 0.99 (BMP header, rows bottom-up)"
"$convert" scene.bmp -define bmp:subtype=RGB565 BMP:im565.bmp
known im565.bmp "203x141 rgb565le offset 138 stride 408 bottom-up score 0.99 (BMP header, rows bottom-up)"
"$convert" scene.bmp -alpha set BMP:imalpha.bmp
known imalpha.bmp "203x141 bgra32 offset 138 stride 812 bottom-up score 0.99 (BMP header, rows bottom-up)"
"$convert" scene.bmp PPM:im.ppm
known im.ppm "203x141 rgb24 offset 15 stride 609 score 0.99 (PPM header)"
"$convert" scene.bmp -colorspace Gray -depth 16 PGM:im16.pgm
known im16.pgm "203x141 gray16be offset 17 stride 406 score 0.99 (PGM header)"
"$convert" scene.bmp PAM:im.pam
known im.pam "203x141 rgb24 offset 63 stride 609 score 0.99 (PAM header)"
# ImageMagick reads TGA rows the other way round from what their header
# says (its own TGA files come out upright, others' upside down): the layout
# follows the header, and the scene is what Pillow's TGA shows.
"$convert" scene.bmp -compress None TGA:im.tga
check "im.tga: [$(first im.tga)]" test "$(first im.tga)" == "203x141 bgr24 offset 18 stride 609 bottom-up score 0.99 (TGA header, rows bottom-up)"

if /usr/bin/python3 -c "import PIL" 2>/dev/null; then
    /usr/bin/python3 -c "
from PIL import Image
im = Image.open('scene.bmp')
im.save('pillow.bmp'); im.save('pillow.tga'); im.convert('L').save('pillow.pgm')"
    known pillow.bmp "203x141 bgr24 offset 54 stride 612 bottom-up score 0.99 (BMP header, rows bottom-up)"
    known pillow.tga "203x141 bgr24 offset 18 stride 609 bottom-up score 0.99 (TGA header and footer, rows bottom-up)" scene.bmp
    known pillow.pgm "203x141 gray8 offset 15 stride 203 score 0.99 (PGM header)"
fi
if command -v bmptopnm >/dev/null && command -v ppmtopgm >/dev/null; then
    bmptopnm scene.bmp 2>/dev/null | ppmtopgm >netpbm.pgm
    known netpbm.pgm "203x141 gray8 offset 15 stride 203 score 0.99 (PGM header)"
fi
# Xvfb's framebuffer file and xwd's dump of the same screen, at depth 24.
if command -v Xvfb >/dev/null && command -v xwd >/dev/null; then
    mkdir fb
    display=:$((200 + $$ % 500))
    Xvfb "$display" -screen 0 320x200x24 -fbdir fb -nolisten tcp >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 50); do [[ -e fb/Xvfb_screen0 ]] && DISPLAY=$display xwd -root -silent -out screen.xwd 2>/dev/null && break; sleep 0.1; done
    cp fb/Xvfb_screen0 framebuffer.xwd
    kill "$server"
    wait "$server" 2>/dev/null
    check "framebuffer: [$(first framebuffer.xwd)]" has "$(first framebuffer.xwd)" "320x200 bgrx32 offset "
    check "framebuffer reason" has "$(first framebuffer.xwd)" "(XWD header, depth 24)"
    check "xwd: [$(first screen.xwd)]" has "$(first screen.xwd)" "320x200 bgrx32 offset "
    check "xwd reason" has "$(first screen.xwd)" "stride 1280 score 0.99 (XWD header, depth 24)"
fi
finish
