#!/usr/bin/env bash
# What a save does to the file it replaces: owner, group and mode kept, files
# the saver may not write refused, links followed, nothing left behind when
# the program is ended mid-write, the folder flushed, long names; and the
# run's own output: standard output that cannot be written, memory that runs
# out. As root the unprivileged cases run as nobody.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
chmod 755 "$dir"

no_temporary() { ! find "$dir" -name '*.quorvel-*' | grep -q .; }
as_nobody=()
if [[ $(id -u) == 0 ]]; then
    command -v setpriv >/dev/null && as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 644 ./*.bmp ./*.jpg ./*.raw

# Owner, group and mode of a replaced file, where root can make them.
if [[ $(id -u) == 0 ]]; then
    while read -r owner mode what; do
        cp indexed8.bmp kept.bmp
        chown "$owner" kept.bmp && chmod "$mode" kept.bmp
        status 0 convert rgb24.bmp kept.bmp
        check "$what keeps $owner $mode: $(stat -c '%U:%G %a' kept.bmp)" \
            test "$(stat -c '%u:%g %a' kept.bmp)" == "$(id -u "${owner%:*}"):$(getent group "${owner#*:}" | cut -d: -f3) $mode"
        check "$what holds the new picture" test "$("$cli" info kept.bmp)" == "640x480 rgb24"
        rm -f kept.bmp
    done <<'EOF'
root:daemon 640 a file daemon's group reads
nobody:nogroup 4755 a user's set-user-ID program
daemon:daemon 2750 a set-group-ID file of another user
EOF
else
    echo "skipped: owners and groups of other users (needs root)"
fi

# Files the saver may not write, as nobody in a folder anyone may write.
if [[ $(id -u) != 0 || ${#as_nobody[@]} != 0 ]]; then
    mkdir shared && chmod 777 shared
    refused() { # FILE REASON WHAT: a save over FILE fails with REASON, and FILE stays
        local file=$1 reason=$2 what=$3
        cp "$file" before.bin
        "${as_nobody[@]}" "$cli" convert colour.jpg "$file" 2>err.txt
        local got=$?
        check "$what is refused (exit $got): $(cat err.txt)" test $got == 1
        check "$what: the message says why" grep -qF "Cannot create file $file ($reason" err.txt
        check "$what stays as it was" cmp -s "$file" before.bin
    }
    touch err.txt && chmod 666 err.txt
    cp rgb24.bmp shared/mine.bmp && chmod 444 shared/mine.bmp
    [[ $(id -u) == 0 ]] && chown nobody shared/mine.bmp
    refused shared/mine.bmp "Permission denied" "one's own read-only file"
    if [[ $(id -u) == 0 ]]; then
        cp rgb24.bmp shared/theirs.bmp && chmod 644 shared/theirs.bmp
        refused shared/theirs.bmp "Permission denied" "another user's file in a shared folder"
        chgrp nogroup shared/theirs.bmp && chmod 664 shared/theirs.bmp
        refused shared/theirs.bmp "its owner and group cannot be kept" "another user's file its group may write"
    fi
    check "no temporary file in the shared folder" no_temporary
else
    echo "skipped: files the saver may not write (root without setpriv)"
fi

# A link is followed: its target gets the new picture and the link stays.
mkdir assets
cp indexed8.bmp assets/logo.bmp
ln -s assets/logo.bmp logo.bmp
status 0 convert rgb24.bmp logo.bmp
check "the link stays a link" test -L logo.bmp
check "its target holds the new picture" test "$("$cli" info assets/logo.bmp)" == "640x480 rgb24"
check "nothing left in the target's folder" test "$(ls assets)" == "logo.bmp"

# Names up to 255 bytes save.
long=$(printf 'n%.0s' {1..251}).bmp
status 0 convert rgb24.bmp "$long"
check "a name of 255 bytes is written" test "$("$cli" info "$long")" == "640x480 rgb24"
status 0 convert indexed8.bmp "$long"
check "and replaced" test "$("$cli" info "$long")" == "256x256 indexed8 colours=256"

# Past the file-size limit the write fails; the program is not ended by SIGXFSZ.
cp rgb24.bmp old.bmp
(
    ulimit -f 64
    "$cli" convert colour.jpg old.bmp 2>err.txt
    echo $? >status.txt
)
check "a write past the limit fails with exit 1, not a signal: $(cat status.txt)" test "$(cat status.txt)" == 1
check "it says the file is too large: $(cat err.txt)" grep -qF "Cannot write file old.bmp: the write failed (File too large)" err.txt
check "the old file is whole" cmp -s old.bmp rgb24.bmp
check "no temporary file after the limit" no_temporary

# Ended mid-write: a zoom of about 57 MB, ended once its file is open.
mkdir out
interrupted() { # SIGNAL STATUS
    local signal=$1 want=$2 pid caught=no tries
    for tries in 1 2 3; do
        cp indexed8.bmp out/zoom.bmp
        set -m # a job of its own, so that INT is not ignored as in a background command
        "$cli" zoom photo-1600x1200.jpg out/zoom.bmp --position 15 2>/dev/null &
        pid=$!
        set +m
        while kill -0 $pid 2>/dev/null; do
            if ls -l /proc/$pid/fd 2>/dev/null | grep -qF "$dir/out/"; then
                kill -"$signal" $pid
                caught=yes
                break
            fi
        done
        wait $pid 2>/dev/null
        local got=$?
        if [[ $caught == yes ]]; then
            check "SIG$signal mid-write ends the run as the signal does: $got" test $got == "$want"
            check "SIG$signal leaves only the old file: $(ls out)" test "$(ls out)" == zoom.bmp
            # The old file whole; or, should the signal land after the rename, the whole new one.
            check "SIG$signal leaves a whole file" bash -c "cmp -s out/zoom.bmp indexed8.bmp || [[ \$('$cli' info out/zoom.bmp) == '5059x3794 rgb24' ]]"
            return
        fi
    done
    check "the zoom was caught writing" false
}
interrupted KILL 137
interrupted TERM 143
interrupted INT 130
interrupted HUP 129

# The folder is flushed after the rename, so the new name lasts a crash.
if strace -f -o trace.txt -e trace=renameat,renameat2,rename,fsync "$cli" convert rgb24.bmp flushed.bmp 2>/dev/null; then
    folder_fd=$(grep -oE 'rename(at2?)?\([0-9]+, "[^"]*", [0-9]+, "flushed.bmp"' trace.txt | grep -oE '[0-9]+, "flushed' | cut -d, -f1)
    check "the file is renamed into place in its folder: $(cat trace.txt)" test -n "$folder_fd"
    check "the folder is flushed after the rename" \
        bash -c "sed -n '/flushed.bmp/,\$p' trace.txt | grep -qE 'fsync\\($folder_fd\\) += 0'"
else
    echo "skipped: the folder flush (strace cannot trace here)"
fi

# Standard output that cannot be written fails the run.
for args in "histogram rgb24.bmp" "info rgb24.bmp" "--help" "autosize p8.raw --in-bits 8 --clicks 3"; do
    # shellcheck disable=SC2086
    "$cli" $args >/dev/full 2>err.txt
    got=$?
    check "$args to a full disk exits 1: $got" test $got == 1
    check "$args says so: $(cat err.txt)" grep -qF "quorvel-cli: Cannot write standard output (No space left on device)" err.txt
done

# Memory that runs out names the file and the step (not under the sanitizers,
# whose shadow memory needs more address space than any limit leaves).
if [[ -z ${ASAN_OPTIONS:-} ]]; then
    (
        ulimit -v 400000 # KiB; a 16000 x 12000 zoom takes 576 MB
        QUORVEL_THREADS=1 "$cli" zoom photo-1600x1200.jpg out/huge.bmp --position 20 2>err.txt
        echo $? >status.txt
    )
    check "running out of memory exits 1: $(cat status.txt)" test "$(cat status.txt)" == 1
    check "it names the file and the step: $(cat err.txt)" \
        grep -qxF "quorvel-cli: photo-1600x1200.jpg: Out of memory. (while zooming it)" err.txt
    check "no zoom written" test ! -e out/huge.bmp
    truncate -s 300M dump-300M.raw
    (
        ulimit -v 250000
        QUORVEL_THREADS=1 "$cli" guess dump-300M.raw >/dev/null 2>err.txt
        echo $? >status.txt
    )
    check "guess out of memory exits 1: $(cat status.txt)" test "$(cat status.txt)" == 1
    check "guess names the file and the step: $(cat err.txt)" \
        grep -qxF "quorvel-cli: dump-300M.raw: Out of memory. (while reading it)" err.txt
    rm -f dump-300M.raw
else
    echo "skipped: running out of memory (sanitizers)"
fi
check "no temporary file anywhere" no_temporary

# An access list (setfacl) is kept, and with it the group bits that hold its
# mask; where a file system or a missing setfacl rules it out, passed by.
cp rgb24.bmp listed.bmp && chmod 640 listed.bmp
if command -v setfacl >/dev/null && setfacl -m u:nobody:rw- listed.bmp 2>/dev/null; then
    getfacl -p listed.bmp >acl-before.txt 2>/dev/null
    mode=$(stat -c %a listed.bmp)
    "$cli" convert colour.jpg listed.bmp 2>err.txt
    check "a file with an access list is replaced: $(cat err.txt)" test ! -s err.txt
    "$cli" convert colour.jpg unlisted.bmp
    check "its new bytes" cmp -s listed.bmp unlisted.bmp
    getfacl -p listed.bmp >acl-after.txt 2>/dev/null
    check "the access list is kept: $(cat acl-after.txt)" cmp -s acl-before.txt acl-after.txt
    check "the mode, the mask in the group bits, is kept: $(stat -c %a listed.bmp)" test "$(stat -c %a listed.bmp)" == "$mode"
else
    echo "skipped: access lists (no setfacl, or the file system keeps none)"
fi

finish
