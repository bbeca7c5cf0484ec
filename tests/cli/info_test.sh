#!/usr/bin/env bash
# quorvel-cli info on files made by make_fixtures; one group of cases per run.
set -u
cli=$1 make_fixtures=$2 group=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$make_fixtures" "$dir" || exit 1
passed=0 failed=0

# expect STATUS STDOUT STDERR-SUBSTRING -- ARGS...
expect() {
    local status=$1 out=$2 err=$3
    shift 4
    local got_out got_err got_status
    got_out=$("$cli" "$@" 2>"$dir/stderr")
    got_status=$?
    got_err=$(cat "$dir/stderr")
    if [[ $got_status == "$status" && $got_out == "$out" && $got_err == *"$err"* ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: quorvel-cli %s\n  status %s (want %s)\n  stdout [%s] (want [%s])\n  stderr [%s] (want it to hold [%s])\n' \
            "$*" "$got_status" "$status" "$got_out" "$out" "$got_err" "$err"
    fi
}

case $group in
bmp)
    expect 0 "640x480 rgb24" "" -- info "$dir/rgb24.bmp"
    expect 0 "33x17 rgb24" "" -- info "$dir/topdown.bmp"
    expect 0 "20x10 rgb24" "" -- info "$dir/os2.bmp"
    expect 0 "20x10 indexed8 colours=256" "" -- info "$dir/os2-indexed8.bmp"
    expect 0 "21x11 rgb24" "" -- info "$dir/v4.bmp"
    expect 0 "21x11 rgb24" "" -- info "$dir/v5.bmp"
    expect 0 "256x256 indexed8 colours=256" "" -- info "$dir/indexed8.bmp"
    expect 0 "30x20 indexed8 colours=16" "" -- info "$dir/indexed8-short.bmp"
    expect 0 "31x9 indexed4 colours=16" "" -- info "$dir/indexed4.bmp"
    expect 0 "77x5 indexed1 colours=2" "" -- info "$dir/indexed1.bmp"
    expect 0 "4x2 indexed8 colours=256" "" -- info "$dir/rle8.bmp"
    expect 0 "4x2 indexed4 colours=16" "" -- info "$dir/rle4.bmp"
    expect 0 "10x10 rgb555" "" -- info "$dir/rgb555.bmp"
    expect 0 "10x10 rgb565" "" -- info "$dir/rgb565.bmp"
    expect 0 "10x10 rgb565" "" -- info "$dir/rgb565-v5.bmp"
    expect 0 "10x10 rgb24" "" -- info "$dir/rgb444.bmp"
    expect 0 "12x12 rgb32" "" -- info "$dir/rgb32.bmp"
    expect 0 "12x12 rgb32" "" -- info "$dir/rgb32-fields.bmp"
    cp "$dir/rgb24.bmp" "$dir/UPPER.BMP"
    expect 0 "640x480 rgb24" "" -- info "$dir/UPPER.BMP"
    ;;
jpeg)
    expect 0 "640x480 rgb24" "" -- info "$dir/colour.jpg"
    expect 0 "256x256 indexed8 colours=236" "" -- info "$dir/gray.jpg"
    expect 0 "100x50 rgb24" "" -- info "$dir/progressive.jpg"
    cp "$dir/colour.jpg" "$dir/PHOTO.JPG"
    expect 0 "640x480 rgb24" "" -- info "$dir/PHOTO.JPG"
    expect 0 "640x480 rgb24" "warning: The file $dir/truncated.jpg is damaged; part of the picture is filler (Premature end of JPEG file)" -- info "$dir/truncated.jpg"
    ;;
damaged)
    for f in truncated.bmp offset.bmp text.bmp empty.bmp jpeg-named.bmp; do
        expect 1 "" "$dir/$f: Bitmap image is not valid" -- info "$dir/$f"
    done
    expect 1 "" "$dir/huge.bmp: The picture would be 60000 x 60000 pixels; the limit is 65536 pixels a side" \
        -- info "$dir/huge.bmp"
    for f in header-cut.jpg hostile.jpg bmp-named.jpg; do
        expect 1 "" "$dir/$f: JPEG error #" -- info "$dir/$f"
    done
    expect 1 "" "Cannot open file $dir/missing.bmp" -- info "$dir/missing.bmp"
    expect 1 "" "Cannot open file $dir/missing.jpg" -- info "$dir/missing.jpg"
    expect 1 "" "Unknown picture file extension (.bmp2)" -- info "$dir/photo.bmp2"
    expect 0 "64x64 rgb24" "" -- info "$dir/photo.jpeg"
    expect 1 "" "$dir/photo.tif: Unknown picture file extension (.tif)" -- info "$dir/photo.tif"
    expect 2 "" "a raw input needs --in-bits" -- info "$dir/photo.raw"
    expect 0 "20x20 rgb24" "" -- info "$dir/photo.raw" --in-bits 24 --size 20x20
    expect 1 "" "20x10 at 24 bits needs 600 bytes, but the file holds 1200" -- info "$dir/photo.raw" --in-bits 24 --size 20x10
    ;;
usage)
    expect 2 "" "Usage: quorvel-cli" --
    expect 2 "" "info takes one file" -- info
    expect 2 "" "info takes one file" -- info a.bmp b.bmp
    expect 2 "" "unknown command 'frobnicate'" -- frobnicate
    expect 0 "quorvel-cli @PROJECT_VERSION@" "" -- --version
    out=$("$cli" --help) && [[ $out == *"info FILE"* ]] && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: --help"; }
    out=$("$cli" info --help) && [[ $out == *"pixel format"* ]] && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: info --help"; }
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
