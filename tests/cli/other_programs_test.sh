#!/usr/bin/env bash
# quorvel-cli info on BMP and JPEG files written by ImageMagick, where it is
# installed (skipped otherwise: exit 77).
set -u
cli=$1
convert=/usr/bin/convert
[[ -x $convert ]] && "$convert" -version 2>/dev/null | grep -q ImageMagick || { echo "ImageMagick not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
passed=0 failed=0
check() { # FILE WANT
    local got
    got=$("$cli" info "$dir/$1" 2>&1)
    if [[ $got == "$2" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1: [$got] want [$2]"; fi
}
"$convert" -size 123x45 gradient:red-blue "$dir/a.bmp" && check a.bmp "123x45 rgb24"
"$convert" -size 123x45 gradient:red-blue -define bmp:format=bmp3 "$dir/b3.bmp" && check b3.bmp "123x45 rgb24"
"$convert" -size 64x32 gradient:red-blue -type palette "$dir/p.bmp" && check p.bmp "64x32 indexed8 colours=256"
"$convert" -size 64x32 pattern:checkerboard -type bilevel "$dir/m.bmp" && check m.bmp "64x32 indexed1 colours=2"
"$convert" -size 640x480 plasma:fractal -seed 1 -quality 85 "$dir/c.jpg" && check c.jpg "640x480 rgb24"
"$convert" -size 200x100 gradient: -colorspace gray -quality 85 "$dir/g.jpg" && check g.jpg "200x100 indexed8 colours=236"
"$convert" -size 300x200 plasma:fractal -seed 2 -interlace JPEG "$dir/p.jpg" && check p.jpg "300x200 rgb24"
# What Quorvel writes, another program reads: a baseline JPEG at quality 90, and BMP.
"$cli" convert "$dir/c.jpg" "$dir/ours.jpg" && "$cli" convert "$dir/p.bmp" "$dir/ours.bmp"
desc=$(/usr/bin/identify -format '%w %h %Q %[interlace]\n' "$dir/ours.jpg" 2>&1)
if [[ $desc == "640 480 90 None" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: our JPEG reads as [$desc]"; fi
desc=$(/usr/bin/identify -format '%w %h %m\n' "$dir/ours.bmp" 2>&1)
if [[ $desc == "64 32 BMP" || $desc == "64 32 BMP3" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: our BMP reads as [$desc]"; fi
# A filtered 32-bit BMP keeps one fourth byte in every pixel: another program
# reading it as alpha still sees an opaque picture.
"$convert" -size 64x32 gradient:red-blue -alpha on -define bmp:format=bmp4 "$dir/a32.bmp"
for f in lowpass highpass vertical-edge; do
    "$cli" filter "$f" "$dir/a32.bmp" "$dir/f32.bmp"
    desc=$(/usr/bin/identify -format '%[opaque]\n' "$dir/f32.bmp" 2>&1)
    if [[ $desc == true ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $f of a 32-bit BMP reads as opaque: [$desc]"; fi
done
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
