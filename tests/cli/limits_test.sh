#!/usr/bin/env bash
# Threads the system will not start: under a process limit for an
# unprivileged user, and with too little address space for their stacks,
# every threaded command does its work on the threads there are, with the
# bytes of a run without limits. An invalid QUORVEL_THREADS is named once.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
chmod 777 "$dir"
chmod 644 ./*

commands=(
    "filter highpass photo-1600x1200.jpg filtered.bmp"
    "zoom rgb24.bmp zoomed.bmp --position 14 --interpolation bilinear"
    "rotate rgb24.bmp turned.bmp --angle 30 --algorithm own"
    "export mono-msb rgb24.bmp display.h --dither floyd-steinberg --check"
    "export hex rgb24.bmp table.c"
    "guess p24.raw --top 3"
)
# Each command's output files and standard output, unlimited, at 7 threads.
run_all() { # PREFIX RUNNER...: runs every command through RUNNER, keeping PREFIX-named copies
    local prefix=$1 c i=0
    shift
    for c in "${commands[@]}"; do
        rm -f filtered.bmp zoomed.bmp turned.bmp display.h table.c
        # shellcheck disable=SC2086
        "$@" "$cli" --threads 7 $c >"$prefix-$i.out" 2>"$prefix-$i.err"
        echo $? >"$prefix-$i.status"
        cat filtered.bmp zoomed.bmp turned.bmp display.h table.c 2>/dev/null >>"$prefix-$i.out"
        i=$((i + 1))
    done
}
same_as_unlimited() { # PREFIX WHAT
    local i
    for i in "${!commands[@]}"; do
        check "${commands[$i]} $2: exit $(cat "$1-$i.status"), $(head -c 300 "$1-$i.err")" test "$(cat "$1-$i.status")" == 0
        check "${commands[$i]} $2: not a word on standard error" test ! -s "$1-$i.err"
        check "${commands[$i]} $2: the bytes of the unlimited run" cmp -s "$1-$i.out" "free-$i.out"
    done
}
run_all free

# A process limit binds only an unprivileged user: as root, the commands run
# as nobody. At 1 the process may start no thread at all.
as_user=()
[[ $(id -u) == 0 ]] && command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if command -v prlimit >/dev/null && [[ $(id -u) != 0 || ${#as_user[@]} != 0 ]]; then
    # LeakSanitizer's check at the end needs a thread of its own, which the
    # limit refuses: under the sanitizers it is left to the other tests.
    [[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
    for limit in 1 3; do
        run_all "nproc$limit" prlimit --nproc=$limit "${as_user[@]}"
        same_as_unlimited "nproc$limit" "with at most $limit processes"
    done
else
    echo "skipped: the process limit (needs prlimit, and setpriv when run as root)"
fi

# A limit on the address space (ulimit -v): 200 MB, and 60 MB, where one
# thread has little room to spare. A limit that one thread cannot work in (a
# sanitizer's build cannot even start) is passed by.
for kib in 200000 60000; do
    if (ulimit -v $kib && "$cli" --threads 1 filter highpass photo-1600x1200.jpg filtered.bmp 2>/dev/null); then
        run_all "as$kib" bash -c "ulimit -v $kib && exec \"\$@\"" limited
        same_as_unlimited "as$kib" "in $kib KiB of address space"
    else
        echo "skipped: $kib KiB of address space (one thread cannot work in it)"
    fi
done

# An invalid QUORVEL_THREADS: one warning naming the variable, the value and
# the count used; the output is that of a valid count.
"$cli" filter highpass rgb24.bmp good.bmp
for value in abc 0 -3 99999 ""; do
    QUORVEL_THREADS=$value "$cli" filter highpass rgb24.bmp bad.bmp 2>err.txt
    check "QUORVEL_THREADS='$value' does the work" cmp -s bad.bmp good.bmp
    if [[ -z $value ]]; then
        check "an empty QUORVEL_THREADS is no setting: $(cat err.txt)" test ! -s err.txt
        continue
    fi
    check "QUORVEL_THREADS='$value' warns once: $(cat err.txt)" test "$(grep -c . err.txt)" == 1
    check "the warning names the variable, the value and the count: $(cat err.txt)" \
        grep -qE "^quorvel-cli: warning: QUORVEL_THREADS is '$value', not a whole number from 1 to 1024; using [0-9]+ threads?$" err.txt
done
QUORVEL_THREADS=abc "$cli" --threads 2 filter highpass rgb24.bmp bad.bmp 2>err.txt
check "--threads takes the place of an invalid QUORVEL_THREADS, without a word" test ! -s err.txt
QUORVEL_THREADS=4 "$cli" filter highpass rgb24.bmp bad.bmp 2>err.txt
check "a valid QUORVEL_THREADS is taken without a word" test ! -s err.txt
finish
