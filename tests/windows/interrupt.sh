#!/bin/sh
# Ctrl+C in the middle of a run of the Windows program: its console control
# handler removes the new files of the run, and the listing of an earlier run
# stays as it was.  Wine turns SIGINT into the console's Ctrl+C event.
# Usage: interrupt.sh ZAVRO_WINE   (WINEPREFIX names the prefix of the run)
runner=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A source that takes the program far longer than the test waits.
awk 'BEGIN { print "        ORG 0"; for (i = 0; i < 200000; i++) printf "L%d:    MVI A,%d\n        FOO%d\n", i, i % 256, i }' > big.a85
printf 'the listing of an earlier run\r\n' > big.lst
cp big.lst earlier.lst
"$runner" big >/dev/null 2>&1 &
pid=$!
tries=0
until ls big.lst.zavro-* >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
        echo "the run made no new listing file"
        kill -KILL $pid 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
kill -INT $pid
tries=0
while kill -0 $pid 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ]; then
        echo "the run did not end on Ctrl+C"
        kill -KILL $pid
        exit 1
    fi
    sleep 0.1
done
wait $pid
left=$(ls | grep -v -x -e big.a85 -e big.lst -e earlier.lst)
if [ -n "$left" ]; then
    echo "left behind after Ctrl+C: $left"
    exit 1
fi
cmp big.lst earlier.lst || { echo "the earlier listing was changed"; exit 1; }
echo "Ctrl+C removed the new files; the earlier listing is unchanged"
