# Sourced by the CLI drivers: fixtures in a fresh folder, and the checks.
# Expects $cli and $make_fixtures; leaves the shell in the fixture folder.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$make_fixtures" "$dir" || exit 1
cd "$dir" || exit 1
passed=0 failed=0
check() { # DESCRIPTION COMMAND...: the command must succeed
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
status() { # WANT ARGS...: quorvel-cli ARGS must exit with WANT (its stderr in err.txt)
    local want=$1
    shift
    "$cli" "$@" >/dev/null 2>err.txt
    local got=$?
    if [[ $got == "$want" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: quorvel-cli $* gave $got, want $want: $(cat err.txt)"; fi
}
finish() {
    echo "$passed passed, $failed failed"
    [[ $failed == 0 ]]
}
