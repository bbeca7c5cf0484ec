#!/usr/bin/env bash
# quorvel-cli guess and convert --layout on files made by make_fixtures.
set -u
cli=$1 make_fixtures=$2
source "$(dirname "$0")/harness.sh"
first() { "$cli" guess "$@" 2>err.txt | head -n 1; }
has() { [[ $1 == *"$2"* ]]; }

# The scene's dump, under its own name and under a plain one.
line=$(first scene_rgb565le.bin)
check "named dump: [$line]" has "$line" "203x141 rgb565le offset 54 stride 408 score "
check "named dump reason: [$line]" has "$line" "(name hint, rows continue, header of 54 bytes, rows padded by 2 bytes)"
cp scene_rgb565le.bin dump.raw
line=$(first dump.raw)
check "plain dump: [$line]" has "$line" "203x141 rgb565le offset 54 stride 408 score "
check "plain dump has no name hint: [$line]" test "${line/name hint/}" == "$line"
check "nine lines by default" test "$("$cli" guess dump.raw | wc -l)" == 9
check "--top 2" test "$("$cli" guess dump.raw --top 2 | wc -l)" == 2
json=$("$cli" guess dump.raw --top 2 --json)
check "json: [$json]" has "$json" '[{"width":203,"height":141,"format":"rgb565le","offset":54,"stride":408,"layout":"rgb565le:203x141+54/408","score":'
check "json holds two objects" test "$(grep -o '"width"' <<<"$json" | wc -l)" == 2

# --layout reads the dump; guess takes the best candidate and gives the same picture.
status 0 convert dump.raw given.bmp --layout rgb565le:203x141+54/408
check "given is 203x141" test "$("$cli" info given.bmp)" == "203x141 rgb24"
status 0 convert dump.raw guessed.bmp --layout guess
check "guess reads as given" cmp -s given.bmp guessed.bmp

# A 24-bit raw file of the program's own is rgb24 at offset 0: both imports agree.
status 0 convert scene.bmp scene.raw --out-bits 24
line=$(first scene.raw)
check "own raw: [$line]" has "$line" "203x141 rgb24 offset 0 stride 609 score "
status 0 convert scene.raw by-layout.bmp --layout rgb24:203x141
status 0 convert scene.raw by-size.bmp --in-bits 24 --size 203x141
check "rgb24 layout reads as --in-bits 24" cmp -s by-layout.bmp by-size.bmp
check "and as the scene" cmp -s by-layout.bmp scene.bmp

# Failures: nothing written, the file and the layout named.
status 1 convert scene.raw big.bmp --layout rgb24:300x300
check "short file message, the layout as typed: [$(cat err.txt)]" grep -qxF "quorvel-cli: scene.raw: cannot read it as rgb24:300x300: it needs 270000 bytes, but the file holds 85869" err.txt
check "nothing written" test ! -e big.bmp
status 1 convert scene.raw narrow.bmp --layout rgb24:203x141/600
check "stride message" grep -qF "a stride of 600 bytes is shorter than a row of 609 bytes" err.txt
status 1 convert scene.raw x.bmp --layout gray8:1x1+9223372036854775807
check "an offset past any file: [$(cat err.txt)]" grep -qxF "quorvel-cli: scene.raw: cannot read it as gray8:1x1+9223372036854775807: its offset and rows reach past 2^63 - 1 bytes, beyond any file (this one holds 85869)" err.txt
status 1 convert scene.raw x.bmp --layout gray8:70000x1
check "no stride shown that was not typed: [$(cat err.txt)]" grep -qF "cannot read it as gray8:70000x1: a picture of 70000x1 pixels is beyond the limit" err.txt
status 2 convert scene.raw x.bmp --layout gray8:30x20+-0
status 2 convert scene.raw x.bmp --layout rgb24
status 2 convert scene.raw x.bmp --layout rgb25:2x2
status 2 convert scene.raw x.bmp --layout rgb24:203x141 --in-bits 24
check "no output after usage errors" test ! -e x.bmp
status 1 convert missing.raw x.bmp --layout guess
status 1 guess empty.raw
check "empty message: [$(cat err.txt)]" grep -qF "empty.raw: no layout of 8 to 4096 pixels a row fits its 0 bytes" err.txt
status 1 guess missing.raw
check "missing file named" grep -qF "missing.raw" err.txt
status 2 guess dump.raw --top 0
status 2 guess dump.raw --top x
status 2 guess dump.raw scene.raw
status 2 guess dump.raw --width 3
status 0 guess -- dump.raw
finish
