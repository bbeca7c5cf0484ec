#!/usr/bin/env bash
# The headers on an Arduino Uno's processor: each layout exported as a header
# (default storage, --progmem, --ram) and as NAME.c with NAME.h is compiled
# with avr-gcc for the ATmega328P with every warning an error, and run under
# simavr by a loop that reads the table the way the drawing call the header
# names reads it (pgm_read_byte / pgm_read_word or memcpy_P for a table in
# program memory, plain reads for one in RAM). Every pixel must be the
# picture meant: the bare bytes of the same export read by the same rule.
# Skipped (77) without avr-gcc or simavr.
set -u
cli=$1
make_fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v avr-gcc >/dev/null && command -v simavr >/dev/null && [[ -e /usr/lib/avr/include/avr/pgmspace.h ]] || {
    echo "avr-gcc, avr-libc or simavr missing: skipped"
    exit 77
}
source "$here/../cli/harness.sh"

# 29 x 19: neither side a multiple of 8, so row padding and a part page show.
convert photo-1600x1200.jpg -resize '29x19!' -type truecolor BMP3:pic-source.bmp 2>/dev/null ||
    "$cli" convert v4.bmp pic-source.bmp
board() { # LAYOUT READING [EXPORT FLAGS] [--split]: compares the board's pixels with the picture meant
    local layout=$1 reading=$2
    shift 2
    local define=LAYOUT_${layout^^}
    define=${define//-/_}
    local out=pic.h split=
    [[ ${1:-} == --split ]] && { out=pic.c; split=1; shift; }
    rm -f pic.h pic.c
    "$cli" export "$layout" pic-source.bmp "$out" --name pic "$@" || { check "$layout $* written" false; return; }
    "$cli" export "$layout" pic-source.bmp pic.bin || { check "$layout bytes" false; return; }
    local sources=("$here/board_reader.c")
    [[ -n $split ]] && sources+=(pic.c)
    local what="$layout $* ${split:+as pic.c }read by $reading"
    if ! avr-gcc -mmcu=atmega328p -Os -std=c11 -Wall -Wextra -Werror -I. -I"$here" -D"$define" -D"$reading" \
        "${sources[@]}" -o board.elf 2>avr-err.txt; then
        check "$what: avr-gcc" false
        cat avr-err.txt
        return
    fi
    gcc -std=c11 -I"$here" -D"$define" -DPIC_WIDTH=29 -DPIC_HEIGHT=19 "$here/host_reader.c" -o host-reader && ./host-reader pic.bin > meant.txt
    timeout 60 simavr -m atmega328p -f 16000000 board.elf 2>&1 >/dev/null | sed 's/\x1b\[[0-9;]*m//g' | tr -d '\n.' > drawn.txt
    echo >> drawn.txt
    check "$what: every pixel as meant" cmp -s meant.txt drawn.txt
}

# What each header names: flash reads for the default and --progmem tables
# (Adafruit GFX's const overloads, u8g2's drawXBMP, memcpy_P for the pages),
# plain reads for --ram tables (the uint8_t * overloads, u8g2's drawBitmap
# and drawXBM, memcpy).
for storage in "" --progmem; do
    board gray8 READ_FLASH $storage
    board mono-msb READ_FLASH $storage
    board mono-lsb READ_FLASH $storage
    board mono-pages READ_COPIED_FROM_FLASH $storage
    board rgb565 READ_FLASH_WORD $storage
    board gray4 READ_COPIED_FROM_FLASH $storage
    board gray2 READ_COPIED_FROM_FLASH $storage
done
for layout in gray8 mono-msb mono-lsb rgb565; do board "$layout" READ_PLAIN --ram; done
board mono-pages READ_COPIED --ram
board gray4 READ_COPIED --ram
board rgb565 READ_FLASH_WORD --split
board mono-lsb READ_FLASH --split
board mono-msb READ_PLAIN --split --ram

# The reading the default header no longer leaves to chance: a plain read of
# a table in program memory is garbage, and the comparison sees it.
rm -f pic.h
"$cli" export gray8 pic-source.bmp pic.h --name pic && "$cli" export gray8 pic-source.bmp pic.bin
avr-gcc -mmcu=atmega328p -Os -I. -I"$here" -DLAYOUT_GRAY8 -DREAD_PLAIN "$here/board_reader.c" -o board.elf
gcc -std=c11 -I"$here" -DLAYOUT_GRAY8 -DPIC_WIDTH=29 -DPIC_HEIGHT=19 "$here/host_reader.c" -o host-reader && ./host-reader pic.bin > meant.txt
timeout 60 simavr -m atmega328p -f 16000000 board.elf 2>&1 >/dev/null | sed 's/\x1b\[[0-9;]*m//g' | tr -d '\n.' > drawn.txt
echo >> drawn.txt
check "plain reads of a table in program memory differ" bash -c '! cmp -s meant.txt drawn.txt'

# The headers compile for the board as C++ too (Arduino sketches are C++).
for layout in gray8 mono-msb mono-lsb mono-pages rgb565 gray4 gray2; do
    "$cli" export "$layout" pic-source.bmp pic.h --name pic
    printf '#include "pic.h"\nint main() { return PIC_WIDTH; }\n' > sketch.cpp
    check "$layout: avr-g++" avr-g++ -mmcu=atmega328p -Os -std=gnu++11 -Wall -Wextra -Werror -I. sketch.cpp -o sketch.elf
done
finish
