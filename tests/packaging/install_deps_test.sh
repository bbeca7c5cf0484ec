#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query and apt-get: a package
# whose triggers are pending counts as installed, and a package manager busy
# with another install is waited for instead of failing the run.
set -u
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
passed=0 failed=0
check() { # NAME COMMAND...
    if "${@:2}"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi
}

# dpkg-query: every package installed, but for those in $dir/status (NAME STATUS).
cat >"$dir/bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
name=${!#}
line=$(grep "^$name " "$QUORVEL_TEST_DIR/status" 2>/dev/null)
if [[ $line ]]; then printf '%s' "${line#* }"; else printf 'install ok installed'; fi
STANDIN
# apt-get: refuses for the lock as many times as $dir/busy says, then works.
cat >"$dir/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$QUORVEL_TEST_DIR/apt.log"
busy=$(cat "$QUORVEL_TEST_DIR/busy" 2>/dev/null || echo 0)
if ((busy > 0)); then
    echo $((busy - 1)) >"$QUORVEL_TEST_DIR/busy"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
exit 0
STANDIN
printf '#!/bin/sh\necho 0\n' >"$dir/bin/id"
printf '#!/bin/sh\n' >"$dir/bin/sleep"
chmod +x "$dir/bin/"*
run() { QUORVEL_TEST_DIR=$dir PATH=$dir/bin:$PATH bash "$script" >"$dir/out" 2>&1; }

printf 'cmake install ok triggers-pending\nlibtbb-dev install ok triggers-awaited\n' >"$dir/status"
check "triggers pending count as installed" run
check "so nothing is installed" test ! -e "$dir/apt.log"

printf 'cmake deinstall ok config-files\nstrace unknown ok not-installed\n' >"$dir/status"
echo 3 >"$dir/busy"
check "a busy package manager is waited for" run
check "and the missing packages installed" grep -q "install .*cmake strace" "$dir/apt.log"
check "each run waits for the dpkg lock too" grep -q "DPkg::Lock::Timeout" "$dir/apt.log"
check "the wait is said" grep -q "waiting for it" "$dir/out"

rm -f "$dir/apt.log"
echo 1000 >"$dir/busy"
check "a lock never given up fails in the end" bash -c "! QUORVEL_LOCK_WAIT=20 QUORVEL_TEST_DIR=$dir PATH=$dir/bin:\$PATH bash $script >/dev/null 2>&1"
check "after trying a few times" test "$(wc -l <"$dir/apt.log")" -le 6

echo "$passed passed, $failed failed"
((failed == 0))
