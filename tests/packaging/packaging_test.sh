#!/usr/bin/env bash
# What `cmake --install` puts into a prefix, checked with the desktop's and
# Debian's own validators, and the Debian package checked with lintian.
# Usage: packaging_test.sh CMAKE BUILD_DIR VERSION GROUP
#   GROUP: install | desktop | metainfo | man | deb
set -uo pipefail
cmake=$1 build=$2 version=$3 group=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
install_into_prefix() {
    "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; exit 1; }
}
app_id=example.quorvel.Quorvel
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
icon_sizes=(16 22 24 32 48 64 128 256)

# The width and height in a PNG file's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }

case $group in
install)
    install_into_prefix
    expected=(
        bin/quorvel bin/quorvel-cli
        share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml
        share/icons/hicolor/scalable/apps/quorvel.svg
        share/man/man1/quorvel.1.gz share/man/man1/quorvel-cli.1.gz
        share/bash-completion/completions/quorvel-cli
        share/doc/quorvel/copyright share/doc/quorvel/changelog.gz
    )
    for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/quorvel.png"); done
    for f in "${expected[@]}"; do [[ -f $prefix/$f ]] || fail "not installed: $f"; done
    for f in bin/quorvel bin/quorvel-cli; do [[ -x $prefix/$f ]] || fail "not executable: $f"; done
    for size in "${icon_sizes[@]}"; do
        f=$prefix/share/icons/hicolor/${size}x$size/apps/quorvel.png
        [[ -f $f && $(png_size "$f") == "${size}x$size" ]] || fail "$f is not ${size}x$size"
    done

    # The installed programs run from the prefix, and --help needs no display.
    out=$("$prefix/bin/quorvel-cli" --version) || fail "quorvel-cli --version failed"
    [[ $out == "quorvel-cli $version" ]] || fail "quorvel-cli --version printed '$out'"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorvel" --help 2>&1) ||
        fail "quorvel --help failed without a display: $out"
    [[ $out == "Usage: quorvel [FILE]..."* ]] || fail "quorvel --help printed '$out'"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorvel" --version 2>&1) ||
        fail "quorvel --version failed without a display"
    [[ $out == "quorvel $version" ]] || fail "quorvel --version printed '$out'"
    # Qt's own options are Qt's; an unknown one of ours is a usage error.
    out=$(env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$prefix/bin/quorvel" -platform offscreen --bogus 2>&1)
    status=$?
    [[ $status == 2 && $out == *"quorvel: unknown option '--bogus'"* && $out != *platform* ]] ||
        fail "quorvel -platform offscreen --bogus: status $status, '$out'"
    ;;
desktop)
    install_into_prefix
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    for line in "Exec=quorvel %f" "MimeType=image/bmp;image/x-bmp;image/jpeg;image/png;" "Type=Application"; do
        grep -qxF "$line" "$desktop" || fail "the desktop entry has no line '$line'"
    done
    grep -qE '^Categories=(.*;)?Graphics;' "$desktop" || fail "the desktop entry is not in Graphics"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg && -f $prefix/share/icons/hicolor/48x48/apps/$icon.png ]] ||
        fail "the desktop entry's icon '$icon' is not installed"
    ;;
metainfo)
    install_into_prefix
    # With the network checks too: every address it gives must be reachable,
    # so it gives none that is only a placeholder.
    appstreamcli validate "$metainfo" || fail "appstreamcli validate $metainfo"
    ! grep -qE 'https?://[^<]*\.(example|invalid|test)([/<]|$)|example\.(org|com|net)' "$metainfo" ||
        fail "the metainfo gives a placeholder address"
    grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch the installed desktop entry"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
    ;;
man)
    install_into_prefix
    for page in quorvel quorvel-cli; do
        f=$prefix/share/man/man1/$page.1.gz
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$f" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "man --warnings -l $page.1: $warnings"
        zcat "$f" | grep -qF "\"Quorvel $version\"" || fail "$page.1 does not give version $version"
    done
    # Every command quorvel-cli lists has its entry in its manual page.
    cli_page=$(zcat "$prefix/share/man/man1/quorvel-cli.1.gz")
    mapfile -t commands < <("$prefix/bin/quorvel-cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
    ((${#commands[@]} > 0)) || fail "quorvel-cli --help lists no commands"
    for command in "${commands[@]}"; do
        grep -qE "^\.BI? $command( |\$)" <<<"$cli_page" || fail "quorvel-cli.1 has no entry for '$command'"
    done
    # And every option and variable its help names besides them (--threads, QUORVEL_THREADS).
    cli_help=$("$prefix/bin/quorvel-cli" --help)
    for word in $(grep -oE -- '(^|[^a-z-])--[a-z][a-z-]*|QUORVEL_[A-Z_]+' <<<"$cli_help" | grep -oE -- '--[a-z-]+|QUORVEL_[A-Z_]+' | sort -u); do
        [[ $word == --help || $word == --version ]] && continue
        man_word=${word//-/\\-}
        grep -qF -- "$man_word" <<<"$cli_page" || fail "quorvel-cli.1 does not name $word, which --help names"
    done
    ;;
deb)
    (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; exit 1; }
    deb=$work/package/quorvel_${version}_amd64.deb
    [[ -f $deb ]] || { fail "no package $deb"; exit 1; }
    depends=$(dpkg-deb --field "$deb" Depends)
    for needed in libqt6widgets6 libjpeg62-turbo libc6 qt6-qpa-plugins; do
        [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
    done
    contents=$(dpkg-deb --contents "$deb")
    for f in ./usr/bin/quorvel ./usr/bin/quorvel-cli ./usr/share/applications/$app_id.desktop ./usr/share/man/man1/quorvel.1.gz; do
        grep -qF " $f" <<<"$contents" || fail "the package holds no $f"
    done
    lintian --fail-on error "$deb" || fail "lintian reports errors"
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac

((failures == 0)) && echo "packaging $group: as expected"
((failures == 0))
