#!/usr/bin/env bash
# The C headers of every layout compile as C99 and C++17 with every warning an
# error, the array's size is the layout's byte count, and the LVGL descriptor
# holds the size and stride LVGL reads.
set -u
cli=$1
make_fixtures=$2
stub=$3 # a folder with a stand-in lvgl/lvgl.h: the types the descriptor needs
source "$(dirname "$0")/harness.sh"

# v4.bmp is 21 x 11: rows and pages that do not fill their last byte.
w=21 h=11
compile() { # WHAT SOURCE [FLAGS]: builds and runs it as C99 and as C++17
    local what=$1 src=$2
    shift 2
    cp "$src" prog.c && cp "$src" prog.cpp
    check "$what: gcc -std=c99" gcc -std=c99 -Wall -Wextra -Werror -pedantic "$@" -I. -I"$stub" prog.c -o prog-c
    check "$what: runs as C" ./prog-c
    check "$what: g++ -std=c++17" g++ -std=c++17 -Wall -Wextra -Werror -pedantic "$@" -I. -I"$stub" prog.cpp -o prog-cpp
    check "$what: runs as C++" ./prog-cpp
}

declare -A bytes=([gray8]=$((w * h)) [mono-msb]=$(((w + 7) / 8 * h)) [mono-lsb]=$(((w + 7) / 8 * h))
                  [mono-pages]=$((w * ((h + 7) / 8))) [rgb565]=$((2 * w * h)))
for layout in gray8 mono-msb mono-lsb mono-pages rgb565; do
    for variant in plain progmem; do
        name=pic_${layout/-/_}_$variant
        flags=()
        [[ $variant == progmem ]] && flags=(--progmem)
        "$cli" export "$layout" v4.bmp "$name.h" "${flags[@]}" || { check "$name written" false; continue; }
        upper=${name^^}
        cat > main.c <<C
#include "$name.h"
#include "$name.h" /* twice: #pragma once */
#ifdef __cplusplus
static_assert(sizeof($name) == ${bytes[$layout]}, "size");
#else
_Static_assert(sizeof($name) == ${bytes[$layout]}, "size");
#endif
int main(void) { return !(${upper}_WIDTH == $w && ${upper}_HEIGHT == $h && $name[0] == $name[0]); }
C
        compile "$name" main.c
    done
done

bytes+=([argb8888]=$((4 * w * h)) [rgb565a8]=$((3 * w * h)) [a8]=$((w * h))
        [i2]=$(((w + 3) / 4 * h)) [i4]=$(((w + 1) / 2 * h)) [i8]=$((w * h)))
declare -A stride=([gray8]=$w [mono-msb]=$(((w + 7) / 8)) [rgb565]=$((2 * w)) [argb8888]=$((4 * w)) [rgb565a8]=$((2 * w)) [a8]=$w
                   [i2]=$(((w + 3) / 4)) [i4]=$(((w + 1) / 2)) [i8]=$w)
declare -A palette=([gray8]=0 [mono-msb]=8 [rgb565]=0 [argb8888]=0 [rgb565a8]=0 [a8]=0 [i2]=16 [i4]=64 [i8]=1024)
for layout in gray8 mono-msb rgb565 argb8888 rgb565a8 a8 i2 i4 i8; do
    for swap in "" --swap-bytes; do
        [[ -n $swap && $layout != rgb565 ]] && continue
        name=lv_${layout/-/_}${swap:+_swapped}
        "$cli" export "$layout" v4.bmp "$name.h" --lvgl $swap || { check "$name written" false; continue; }
        cat > main.c <<C
#include "$name.h"
int main(void) {
    return !(sizeof(${name}_map) == ${bytes[$layout]} + ${palette[$layout]} && $name.data_size == sizeof(${name}_map) &&
             $name.data == ${name}_map && $name.header.magic == LV_IMAGE_HEADER_MAGIC && $name.header.w == $w &&
             $name.header.h == $h && $name.header.stride == ${stride[$layout]});
}
C
        # Every LVGL 9 from 9.0 (9.3 where the bytes are swapped), either
        # byte order, in C and in C++ from C++11 on.
        for minor in 0 1 2 3 4 5; do
            [[ -n $swap && $minor -lt 3 ]] && continue
            for big in 0 1; do
                compile "$name, LVGL 9.$minor, big-endian $big" main.c -DLVGL_VERSION_MINOR=$minor -DLV_BIG_ENDIAN_SYSTEM=$big
            done
            for std in c11 c17; do
                check "$name, 9.$minor: gcc -std=$std" gcc -std=$std -Wall -Wextra -Werror -pedantic -DLVGL_VERSION_MINOR=$minor -I. -I"$stub" prog.c -o prog-c
            done
            for std in c++11 c++14 c++20; do
                check "$name, 9.$minor: g++ -std=$std" g++ -std=$std -Wall -Wextra -Werror -pedantic -DLVGL_VERSION_MINOR=$minor -I. -I"$stub" prog.cpp -o prog-cpp
            done
        done
        if [[ -n $swap ]]; then
            check "$name: LVGL 9.2 stops with a message" bash -c \
                "gcc -DLVGL_VERSION_MINOR=2 -I. -I'$stub' -c prog.c -o x.o 2>&1 | grep -q 'needs LVGL 9.3 or later'"
        fi
    done
done
# LVGL's RLE: the descriptor flagged compressed, its data the compressed
# header and runs; a build without LV_USE_RLE stops with a message.
for layout in gray8 rgb565a8; do
    name=rle_$layout
    "$cli" export "$layout" v4.bmp "$name.h" --lvgl --compress rle || { check "$name written" false; continue; }
    cat > main.c <<C
#include "$name.h"
int main(void) {
    const uint8_t* d = ${name}_map;
    uint32_t runs = d[4] | d[5] << 8 | (uint32_t)d[6] << 16 | (uint32_t)d[7] << 24;
    uint32_t size = d[8] | d[9] << 8 | (uint32_t)d[10] << 16 | (uint32_t)d[11] << 24;
    return !($name.header.flags == LV_IMAGE_FLAGS_COMPRESSED && $name.data_size == sizeof(${name}_map) && d[0] == 1 &&
             runs + 12 == sizeof(${name}_map) && size == ${bytes[$layout]} && $name.header.stride == ${stride[$layout]});
}
C
    compile "$name" main.c
    check "$name: LV_USE_RLE 0 stops with a message" bash -c \
        "gcc -DLV_USE_RLE=0 -I. -I'$stub' -c prog.c -o x.o 2>&1 | grep -q 'set LV_USE_RLE and LV_BIN_DECODER_RAM_LOAD to 1'"
done

# rgb565 with its mask, as a header and as a source with its header: both
# arrays there, the mask of whole bytes a row.
for output in masked.h masked_src.c; do
    name=${output%.*}
    "$cli" export rgb565 v4.bmp "$output" --mask || { check "$output written" false; continue; }
    cat > main.c <<C
#include "$name.h"
int main(void) { return !(sizeof ${name}_mask == $(((w + 7) / 8 * h)) && sizeof $name == ${bytes[rgb565]} && ${name}_mask[0] == 0xFF); }
C
    if [[ $output == *.c ]]; then
        check "$output: gcc" bash -c "gcc -std=c99 -Wall -Wextra -Werror -pedantic -I. main.c $output -o prog-c && ./prog-c"
        check "$output: g++" bash -c "g++ -std=c++17 -Wall -Wextra -Werror -pedantic -I. -x c++ main.c -x c++ $output -o prog-cpp && ./prog-cpp"
    else
        compile "$output" main.c
    fi
done
finish
