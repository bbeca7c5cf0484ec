#!/usr/bin/env bash
# quorvel-cli rotate and zoom on files made by make_fixtures.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"

# A turn is the square the diagonal fits in, in 24 bits, from any input.
status 0 rotate rgb24.bmp r45.bmp --angle 45
check "640x480 turns into 800x800" test "$("$cli" info r45.bmp)" == "800x800 rgb24"
status 0 rotate p8.raw r-own.jpg --in-bits 8 --size 400x300 --angle 90 --algorithm own
check "raw 400x300 turns into 500x500" test "$("$cli" info r-own.jpg)" == "500x500 rgb24"
status 0 rotate indexed8.bmp r.raw --angle 10 --out-bits 16
check "a raw result holds the square" test "$(stat -c %s r.raw)" == $((363 * 363 * 2))

# Zoom by track bar position: 0 gives a tenth, 10 the same picture, 20 ten times.
status 0 zoom rgb24.bmp z0.bmp --position 0
check "640x480 at 0.1" test "$("$cli" info z0.bmp)" == "64x48 rgb24"
status 0 zoom indexed1.bmp z20.bmp --position 20 --interpolation bilinear
check "77x5 at 10" test "$("$cli" info z20.bmp)" == "770x50 rgb24"
status 0 zoom rgb24.bmp z10.bmp --position 10 --interpolation bilinear
status 0 convert rgb24.bmp copy.bmp
check "factor 1 is an exact copy" cmp -s z10.bmp copy.bmp

# A result past the limit says how large it would be, and writes nothing.
status 0 zoom z20.bmp z200.bmp --position 20
status 1 zoom z200.bmp too-big.bmp --position 20
check "the refusal names the size and the limit" grep -q "would be 77000 x 5000 pixels; the limit is" err.txt
check "no output after a refusal" test ! -e too-big.bmp

# Usage errors: out-of-range steps and unknown choices.
for args in "--angle 0" "--angle 360" "--angle 45 --algorithm fast" "" "--angle x"; do
    # shellcheck disable=SC2086
    status 2 rotate rgb24.bmp bad.bmp $args
done
for args in "--position 21" "--position -1" "--position 5 --interpolation cubic" ""; do
    # shellcheck disable=SC2086
    status 2 zoom rgb24.bmp bad.bmp $args
done
status 2 zoom rgb24.bmp bad.bmp --position 5 --angle 4
check "no output after a usage error" test ! -e bad.bmp
status 1 rotate missing.bmp out.bmp --angle 5

# --threads changes no byte of any result, before or after the command name.
for threads in 1 3; do
    status 0 --threads $threads rotate rgb24.bmp t$threads.bmp --angle 33
    status 0 zoom rgb24.bmp tz$threads.bmp --threads $threads --position 17 --interpolation bilinear
done
status 0 rotate rgb24.bmp t-default.bmp --angle 33
check "a turn on one or three threads is the same file" cmp -s t1.bmp t3.bmp
check "and the same as on the default count" cmp -s t1.bmp t-default.bmp
check "a bilinear zoom on one or three threads is the same file" cmp -s tz1.bmp tz3.bmp
for threads in 0 1025 "" x; do
    status 2 --threads "$threads" rotate rgb24.bmp bad.bmp --angle 33
done
check "the refusal says what --threads takes" grep -q -- "--threads takes 1 to 1024, not 'x'" err.txt
status 2 rotate rgb24.bmp bad.bmp --angle 33 --threads
check "no output after a bad thread count" test ! -e bad.bmp

finish
