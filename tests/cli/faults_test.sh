#!/usr/bin/env bash
# Faults while reading and writing: a full disk, a folder that cannot be
# written, a file that is not there, awkward names. Each failure must name the
# file and the reason, leave the file that was there as it was, and leave no
# temporary file behind.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
chmod 755 "$dir"

no_temporary() { ! find "$dir" -name '*.quorvel-*' | grep -q .; }
fails_naming() { # FILE REASON ARGS...: exit 1, the message names FILE and REASON
    local file=$1 reason=$2
    shift 2
    status 1 "$@"
    check "message names $file and says '$reason': $(cat err.txt)" grep -qF "$file" err.txt
    check "reason '$reason' given" grep -qF "$reason" err.txt
}

# A save that runs past the file-size limit: the old file stays whole.
cp rgb24.bmp old.bmp
cp old.bmp before.bmp
(
    ulimit -f 64 # KiB: far less than 640 x 480 at 24 bits
    "$cli" convert colour.jpg old.bmp 2>err.txt
    echo $? >status.txt
)
check "a write past the limit fails" test "$(cat status.txt)" == 1
check "it names the file and the reason: $(cat err.txt)" grep -q "Cannot write file old.bmp: the write failed (File too large)" err.txt
check "the old file is whole" cmp -s old.bmp before.bmp
check "no temporary file after a full disk" no_temporary
(
    ulimit -f 64
    "$cli" export hex rgb24.bmp table.c 2>err.txt
    echo $? >status.txt
)
check "an export past the limit fails" test "$(cat status.txt)" == 1
check "no half-written table" test ! -e table.c
check "no temporary file after a failed export" no_temporary

# A real full file system, where the test may mount one.
mkdir tiny
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=64k quorvel-test "$dir/tiny" 2>/dev/null; then
    head -c 1000 rgb24.bmp >tiny/keep.bmp # 64 KiB holds it, not a 640 x 480 picture
    cp tiny/keep.bmp kept.bmp
    fails_naming tiny/keep.bmp "No space left on device" convert rgb24.bmp tiny/keep.bmp
    check "the file on the full disk is whole" cmp -s tiny/keep.bmp kept.bmp
    check "no temporary file on the full disk" no_temporary
    umount "$dir/tiny"
else
    echo "skipped: the full file system (needs root to mount one)"
fi

# A folder that cannot be written: as root, run as nobody, whom permissions bind.
mkdir locked
cp rgb24.bmp locked/there.bmp
chmod 555 locked
as_user=()
if [[ $(id -u) == 0 ]]; then
    if command -v setpriv >/dev/null; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
fi
if [[ $(id -u) != 0 || ${#as_user[@]} != 0 ]]; then
    chmod 644 ./*.bmp ./*.jpg ./*.raw
    touch err.txt && chmod 666 err.txt
    "${as_user[@]}" "$cli" convert colour.jpg locked/new.bmp 2>err.txt
    check "an unwritable folder fails: $(cat err.txt)" grep -qF "Cannot create file locked/new.bmp (Permission denied)" err.txt
    "${as_user[@]}" "$cli" convert colour.jpg locked/there.bmp 2>err.txt
    check "the file in it is whole" cmp -s locked/there.bmp rgb24.bmp
    # A file anyone may write, in the folder no one but root may: it could be
    # written only in place, which a failure part-way would destroy.
    cp rgb24.bmp locked/open.bmp && chmod 666 locked/open.bmp
    "${as_user[@]}" "$cli" convert colour.jpg locked/open.bmp 2>err.txt
    check "a writable file in an unwritable folder is refused, saying why: $(cat err.txt)" grep -qxF \
        "quorvel-cli: Cannot create file locked/open.bmp (Permission denied: the folder is not writable, so the file cannot be replaced without risk)" err.txt
    check "and stays whole" cmp -s locked/open.bmp rgb24.bmp
    # A raw file that may only be read still imports.
    chmod 444 p8.raw
    "${as_user[@]}" "$cli" info p8.raw --in-bits 8 --size 400x300 >out.txt 2>err.txt
    check "a read-only raw file imports: $(cat err.txt)" test "$(cat out.txt)" == "400x300 rgb24"
else
    echo "skipped: the unwritable folder (root without setpriv)"
fi
chmod 755 locked
check "no temporary file in the locked folder" no_temporary

# Files that are not there, or are not files.
fails_naming gone.bmp "No such file or directory" convert gone.bmp out.bmp
fails_naming gone.raw "No such file or directory" info gone.raw --in-bits 8 --size 400x300
mkdir folder.bmp
fails_naming folder.bmp "not a regular file" info folder.bmp
fails_naming folder.bmp "not a regular file" convert rgb24.bmp folder.bmp
fails_naming no/such/out.bmp "No such file or directory" convert rgb24.bmp no/such/out.bmp

# Names with spaces, letters beyond ASCII, and a leading dash.
cp rgb24.bmp "my photo ż.bmp"
status 0 convert "my photo ż.bmp" "wynik łódź.jpg"
check "non-ASCII output written" test "$("$cli" info "wynik łódź.jpg")" == "640x480 rgb24"
cp rgb24.bmp -- "-dash.bmp"
status 0 convert -dash.bmp -dash-out.bmp
check "a single leading dash is a file" test "$("$cli" info -dash-out.bmp)" == "640x480 rgb24"
cp rgb24.bmp -- "--double.bmp"
status 2 convert --double.bmp out2.bmp
status 0 convert -- --double.bmp --double-out.bmp
check "after -- a double dash is a file" test "$("$cli" info -- --double-out.bmp)" == "640x480 rgb24"
check "no temporary file anywhere" no_temporary

finish
