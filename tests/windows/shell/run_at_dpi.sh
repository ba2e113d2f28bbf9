#!/bin/sh
# Runs a command (a Windows test program under Wine) with the Wine prefix's display scale set to
# DPI, and sets the scale back as it was afterwards, whatever the command's result. Wine takes
# the system's scale from LogPixels under HKEY_CURRENT_USER\Control Panel\Desktop when a process
# starts; the test program checks that it runs at DPI. CTest runs these alone (RUN_SERIAL), so
# no other test sees the changed scale. With SCREEN (WIDTHxHEIGHT) the program gets a virtual
# display of its own of that size, as a screen of that scale has (a window at 200 % is taller
# than the usual test display).
# Usage: [SCREEN=3840x2160] run_at_dpi.sh DPI WINE PROGRAM [ARGUMENTS...]
set -u
dpi=$1
wine=$2
shift 2
key='HKCU\Control Panel\Desktop'
before=$("$wine" reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
         awk '$1 == "LogPixels" { print $3 }')
restore() {
  if [ -n "$before" ]; then
    "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1
  else
    "$wine" reg delete "$key" /v LogPixels /f >/dev/null 2>&1
  fi
}
trap restore EXIT
"$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || exit 1
if [ -n "${SCREEN:-}" ]; then
  # Wine's desktop takes the display's size when its server starts: the prefix's server is let
  # finish (it ends a few seconds after its last program) before and after the run, so the run
  # gets a desktop of the screen's size and the tests after it one of their own display.
  wineserver -w
  VELLUMAR_DPI=$dpi xvfb-run -a -s "-screen 0 ${SCREEN}x24" "$wine" "$@"
  result=$?
  wineserver -w
  exit $result
else
  VELLUMAR_DPI=$dpi "$wine" "$@"
fi
