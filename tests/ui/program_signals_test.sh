#!/usr/bin/env bash
# The desktop program, as started: SIGXFSZ ignored (a write past the file-size
# limit fails instead of ending it), and INT, TERM and HUP caught to remove a
# named temporary file before it ends as the signal ends it.
set -u
program=$1
set -m # a job of its own: INT is not ignored as in a background command
QT_QPA_PLATFORM=offscreen "$program" 2>/dev/null &
pid=$!
set +m
mask() { sed -n "s/^$1:\t//p" "/proc/$pid/status" 2>/dev/null; }
caught=0 ignored=0
for _ in $(seq 100); do
    caught=$((16#$(mask SigCgt || echo 0))) ignored=$((16#$(mask SigIgn || echo 0)))
    (( (caught & 0x4003) == 0x4003 )) && break
    sleep 0.1
done
failed=0
(( (caught & 0x4003) == 0x4003 )) || { echo "FAIL: HUP, INT and TERM are not caught (SigCgt $(mask SigCgt))"; failed=1; }
(( ignored & 0x1000000 )) || { echo "FAIL: SIGXFSZ is not ignored (SigIgn $(mask SigIgn))"; failed=1; }
kill -TERM $pid
wait $pid 2>/dev/null
got=$?
[[ $got == 143 ]] || { echo "FAIL: TERM ended the program with $got, not as the signal does (143)"; failed=1; }
[[ $failed == 0 ]] && echo "passed"
exit $failed
