#!/usr/bin/env bash
# Starts or stops the wine server of a prefix for the tests:
#   wine-session.sh start PREFIX WINE64   creates the prefix if it is missing, starts a server
#                                         that stays a minute after its last program, and
#                                         wine's services
#   wine-session.sh stop PREFIX WINE64    ends the server and every program of the prefix
# Everything runs detached from the caller's output: a server that a test started would hold
# the test's pipe open, and CTest would wait for it.
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
wine=$3
server=$(dirname "$wine")/wineserver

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
    # A server that runs already keeps running; this one then ends at once. A minute: long
    # enough between the build's test discovery and the tests, and no server is left for long
    # when a test run is cut short.
    "$server" -p60 || true
    "$wine" cmd /c exit
    # The console tests read the failure box's text off wine's relay trace of this one call.
    "$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d user32.MessageBoxW /f
    ;;
  stop)
    "$server" -k || true
    ;;
  *)
    exit 2
    ;;
esac
