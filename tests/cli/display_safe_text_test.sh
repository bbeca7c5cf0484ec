#!/usr/bin/env bash
# What reaches a generated file from outside cannot put code into it: picture
# names with line breaks, CR, escape codes and bytes that are not UTF-8 stay
# inside the comment of every text kind; output names become identifiers that
# compile alone after <stdint.h> as C and C++; an export never replaces a
# picture.
set -u
cli=$1
make_fixtures=$2
source "$(dirname "$0")/harness.sh"

compiles() { # WHAT FILE...: every file compiles and links as C and C++ with every warning an error
    local what=$1
    shift
    check "$what: gcc" gcc -std=c11 -Wall -Wextra -Werror -pedantic -I. "$@" -o prog-c
    check "$what: g++" g++ -x c++ -std=c++17 -Wall -Wextra -Werror -pedantic -I. "$@" -o prog-cpp
}

# 1. The name from the report: a constructor that runs at start-up if the
#    header lets it out of the comment.
evil=$'x\n__attribute__((constructor)) static void injected(void){__builtin_printf("INJECTED\\n");}\n#define T .bmp'
cr=$'carriage\rreturn.bmp'
utf=$'bad\xff\xfe\x1b[31m.bmp'
for picture in "$evil" "$cr" "$utf"; do
    cp v4.bmp "$picture"
    for kind in h c xbm; do
        layout=gray8
        [[ $kind == xbm ]] && layout=mono-lsb
        rm -f out.*
        "$cli" export $layout "$picture" out.$kind || { check "written from ${picture@Q} as .$kind" false; continue; }
        check "no CR in .$kind" bash -c '! grep -q $'"'"'\r'"'"' out.* '
        check "no code from the name in .$kind" bash -c '! grep -v "^// " out.* | grep -q injected'
    done
    for flags in "" "--lvgl" "--ram" "--progmem"; do
        rm -f out.*
        "$cli" export gray8 "$picture" out.h $flags || { check "header $flags" false; continue; }
        printf '#include "out.h"\nint main(void) { return 0; }\n' > main.c
        [[ $flags == --lvgl ]] && continue # compiled against LVGL's types in display_headers
        compiles "from ${picture@Q} $flags" main.c
        check "nothing injected runs ($flags)" bash -c '! ./prog-c | grep -q INJECTED && ! ./prog-cpp | grep -q INJECTED'
    done
done

# 6. Output names that are keywords, reserved, or taken by the standard
#    headers, each alone in a program after <stdint.h>.
for name in and not xor main _Bool NULL int8 uint8_t size index time y1 Logo my-logo __x é Москва; do
    rm -f ./*.h
    "$cli" export gray8 v4.bmp "$name.h" --verbose 2>names.txt || { check "$name written" false; continue; }
    header=$(ls ./*.h)
    array=$(sed -n 's/^array \([^,]*\),.*/\1/p' names.txt)
    check "$name: names said" test -n "$array"
    printf '#include <stdint.h>\n#include <string.h>\n#include <strings.h>\n#include <math.h>\n#include <time.h>\n#include <stddef.h>\n#include "%s"\nint main(void) { return %s[0] == 0; }\n' "${header#./}" "$array" > main.c
    compiles "name $name" main.c -lm
done
"$cli" export gray8 v4.bmp Logo.h --verbose 2>names.txt
check "--verbose names Logo" grep -qx "array Logo, LOGO_WIDTH, LOGO_HEIGHT" names.txt
"$cli" export gray8 v4.bmp logo.h
printf '#include "Logo.h"\n#include "logo.h"\nint main(void) { return 0; }\n' > clash.c
check "a clash of size macros stops the build with a message" bash -c \
    'gcc -c clash.c -o clash.o 2>&1 | grep -q "LOGO_WIDTH or LOGO_HEIGHT is defined already"'

# 5. One header in two files of a program; a NAME.c with its NAME.h.
for flags in "" "--progmem" "--ram"; do
    "$cli" export mono-msb v4.bmp twice.h $flags
    printf '#include "twice.h"\nint used(void) { return twice[0]; }\n' > one.c
    printf '#include "twice.h"\nint used(void);\nint main(void) { return used() != twice[0]; }\n' > two.c
    printf '#include "twice.h"\n' > unused.c
    compiles "two files include it $flags" one.c two.c
    check "unused include: no warning $flags" gcc -std=c11 -Wall -Wextra -Werror -c unused.c -o unused.o
    check "run $flags" ./prog-c
done
"$cli" export rgb565 v4.bmp split.c
check "split.h written beside split.c" grep -q "^extern const uint16_t split\[231\];$" split.h
printf '#include "split.h"\nint first(void) { return split[0] + (int)sizeof split; }\n' > a.c
printf '#include "split.h"\nint first(void);\nint main(void) { return first() != split[0] + 462 || SPLIT_WIDTH != 21; }\n' > b.c
compiles "split source" split.c a.c b.c
check "split source runs" ./prog-c
cp split.c split-as.cpp
check "split source as C++ links with C" bash -c 'gcc -std=c11 -c a.c -o a.o && g++ -std=c++17 -Wall -Wextra -Werror -c split-as.cpp -o s.o && gcc -c b.c -o b.o && g++ a.o b.o s.o -o mixed && ./mixed'

# 7. An export never replaces a picture, nor the input itself.
cp v4.bmp mine.bmp
sum=$(md5sum < mine.bmp)
for out in mine.bmp other.jpg other.JPEG other.jpe other.jfif other.raw other.png; do
    status 1 export gray8 mine.bmp "$out"
    status 1 export hex mine.bmp "$out"
    check "$out refused with a message naming it" grep -q "$out" err.txt
done
ln -sf mine.bmp alias.h
status 1 export gray8 mine.bmp alias.h
check "the input through a link is refused" grep -q "the picture being exported" err.txt
ln -sf mine.bmp alias2.h
status 1 export gray8 mine.bmp alias2.c
check "the input is left as it was" test "$(md5sum < mine.bmp)" == "$sum"
check "no picture was written" test ! -e other.jpg -a ! -e other.png -a ! -e alias2.c

# 8. XBM names past what XBM readers take are shortened, with a note.
long=$(printf 'n%.0s' $(seq 1 1200))
"$cli" export mono-lsb v4.bmp short.xbm --name "$long" 2>err.txt
check "XBM name note" grep -q "shortened to their first 1000 characters" err.txt
check "XBM name shortened" test "$(sed -n 's/^#define \(n*\)_width .*/\1/p' short.xbm | wc -c)" == 1001
finish
