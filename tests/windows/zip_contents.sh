#!/bin/sh
# Checks the Windows zip: one folder holding zavro.exe with 8085.defs beside
# it, the README, and the licence and the manual where the repository has
# them, with nothing else; the text files end their lines with CR LF.
# Usage: zip_contents.sh CMAKE ZIP SOURCE_DIR
cmake=$1 zip=$2 source=$3
top=$(basename "$zip" .zip)
expected="$top/8085.defs $top/README.txt $top/zavro.exe"
[ -f "$source/LICENSE" ] && expected="$expected $top/LICENSE.txt"
[ -f "$source/docs/manual.md" ] && expected="$expected $top/MANUAL.txt"
expected=$(for f in $expected; do echo "$f"; done | sort)
actual=$("$cmake" -E tar tf "$zip" | sort) || exit 1
if [ "$actual" != "$expected" ]; then
    printf 'expected in %s:\n%s\nfound:\n%s\n' "$zip" "$expected" "$actual"
    exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || exit 1
cmp -s "$work/$top/8085.defs" "$source/data/8085.defs" || { echo "8085.defs differs from data/8085.defs"; exit 1; }
for f in "$work/$top"/*.txt; do
    if tr -d '\r' < "$f" | cmp -s - "$f" || grep -q "$(printf '[^\r]$')" "$f"; then
        echo "$(basename "$f") does not end its lines with CR LF"
        exit 1
    fi
done
echo "$zip: $(echo "$actual" | wc -l) files, $(wc -c < "$zip") bytes"
