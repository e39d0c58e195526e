#!/bin/sh
# Creates (or brings up to date) the Wine prefix of a test run and starts its
# Wine server for the run, so that the tests that follow start quickly.
# Usage: wine-prefix.sh start|stop  (WINEPREFIX names the prefix)
set -e
: "${WINEPREFIX:?WINEPREFIX must name the prefix of this run}"
export WINEPREFIX
export WINEDEBUG=-all
# No .NET and no HTML engine: a console program needs neither, and Wine would
# offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    # The server stays for a minute after its last program ends: long enough
    # to bridge the gaps of a test run, short enough to go away by itself.
    # (It exits with 2 when the prefix has a server already.)  It must not
    # hold this test's output open, or the test would last as long.
    wineserver -p60 </dev/null >/dev/null 2>&1 || [ $? -eq 2 ]
    wineboot --init >/dev/null 2>&1
    ;;
stop)
    wineserver -k || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
