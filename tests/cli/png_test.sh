#!/usr/bin/env bash
# PNG files written by ImageMagick open in every command as ImageMagick shows
# them laid over white (to within one level for 16-bit samples); what
# quorvel-cli writes as PNG ImageMagick reads back pixel for pixel; damaged
# files fail naming the file, and a failed save leaves nothing. Skipped (77)
# without ImageMagick.
set -u
cli=$1
command -v convert >/dev/null && convert -version 2>/dev/null | grep -q ImageMagick || { echo "ImageMagick not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
passed=0 failed=0
check() { # DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
same() { compare -metric AE -fuzz 0.5% "$1" "$2" null: 2>&1 | grep -qx 0; }

declare -A kinds=(
    [gray8]="gradient:black-white -depth 8 -type Grayscale PNG8"
    [gray16]="gradient:black-white -depth 16 -type Grayscale PNG"
    [palette]="gradient:red-blue -colors 16 -type Palette PNG8"
    [rgb16]="gradient:red-blue -depth 16 PNG48"
    [rgba]="gradient:red-blue -alpha set -channel A -fx i/w PNG32"
    [grayalpha]="gradient:black-white -alpha set -channel A -fx j/h -type GrayscaleAlpha PNG"
    [interlaced]="gradient:red-blue -interlace PNG PNG24"
    [transparent-entry]="gradient:red-blue -colors 8 -fill none -draw rectangle_0,0_10,10 PNG8"
)
for kind in "${!kinds[@]}"; do
    read -r source rest <<<"${kinds[$kind]}"
    args=($rest)
    format=${args[-1]}
    unset 'args[-1]'
    args=("${args[@]//_/ }")
    convert -size 41x29 "$source" "${args[@]}" "$format:$kind.png" || { check "$kind made" false; continue; }
    check "$kind: info" test "$("$cli" info "$kind.png")" == "41x29 rgb24"
    "$cli" convert "$kind.png" "$kind.bmp"
    convert "$kind.png" -background white -alpha remove -alpha off -depth 8 BMP3:"$kind-meant.bmp"
    check "$kind: the pixels over white" same "$kind.bmp" "$kind-meant.bmp"
done

# Every command takes a PNG, and writes one.
convert -size 64x48 plasma:fractal -seed 3 photo.png
for command in "filter lowpass photo.png f.png" "equalize photo.png e.png" "rotate photo.png r.png --angle 30" \
    "zoom photo.png z.png --position 12" "export hex photo.png t.c" "export mono-msb photo.png m.h --check"; do
    check "$command" "$cli" $command
done
"$cli" convert photo.png back.png
check "a saved PNG reads back in another program" same photo.png back.png
check "8-bit RGB, not interlaced" test "$(identify -format '%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] %[interlace]' back.png)" == "2 8 None"

# The layouts with alpha hold ImageMagick's own colours and alpha.
convert -size 41x29 gradient:red-blue -alpha set -channel A -fx i/w PNG32:with-alpha.png
"$cli" export argb8888 with-alpha.png argb.bin --lvgl
convert with-alpha.png -depth 8 BGRA:meant.bgra
tail -c +13 argb.bin > argb.bgra
check "argb8888: blue, green, red, alpha as ImageMagick reads them" cmp -s argb.bgra meant.bgra

# Damage and refusals name the file; a failed save writes nothing.
head -c 200 photo.png > cut.png
"$cli" info cut.png 2>err.txt
check "a cut file names itself and libpng's reason" grep -q "cut.png: PNG image is not valid (" err.txt
printf 'not a png' > fake.png
"$cli" convert fake.png out.bmp 2>err.txt
check "no signature" grep -q "fake.png: PNG image is not valid (no PNG signature)" err.txt
check "nothing written from a damaged file" test ! -e out.bmp
"$cli" convert photo.png no-such-dir/out.png 2>err.txt
check "a failed save names the file" grep -q "no-such-dir/out.png" err.txt
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
