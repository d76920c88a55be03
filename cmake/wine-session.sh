#!/usr/bin/env bash
# Starts or stops the wine server of a prefix for the tests:
#   wine-session.sh start PREFIX [SECONDS]   creates the prefix if it is missing, starts a server
#                                            that stays SECONDS after its last program (always
#                                            when not given), and wine's own services
#   wine-session.sh stop PREFIX              ends the server and every program of the prefix
# Everything runs detached from the caller's output: a server that a test started would hold
# the test's pipe open, and CTest would wait for it.
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
persistence=${3:-}
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

exec </dev/null >/dev/null 2>&1
# (255 is the shell's own, reading this script.)
for descriptor in /proc/$$/fd/*; do
  number=${descriptor##*/}
  if [ "$number" -gt 2 ] && [ "$number" -lt 255 ]; then eval "exec $number>&-" 2>/dev/null || true; fi
done

case $action in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      "$wine" wineboot -i
      "$server" -w
    fi
    # A server that runs already keeps running; this one then ends at once.
    "$server" "-p$persistence" || true
    "$wine" cmd /c exit
    ;;
  stop)
    "$server" -k || true
    ;;
  *)
    exit 2
    ;;
esac
