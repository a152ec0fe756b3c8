#!/bin/sh
# Runs the Windows build's tests under Wine, in a throwaway prefix that is
# removed at the end:
#   tools/wine_ctest.sh [BUILD_DIR] [ctest options...]
# BUILD_DIR may hold a 64-bit or a 32-bit build: the prefix is a 64-bit one,
# which runs both (the latter needs wine32), and the build's tests start each
# program with Wine's loader of its width (CMAKE_CROSSCOMPILING_EMULATOR).
# The prefix is set up so that no test hangs and a crash is a failure;
# address-space randomisation is off, without which about one Wine start in
# a few thousand fails before the program runs.
set -eu
build=${1:-build-windows}
[ $# -gt 0 ] && shift
WINEPREFIX=$(mktemp -d)
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine names files on the Unix side in the locale's character set: without
# UTF-8 a name outside ASCII does not come back as it went in.
LANG=C.UTF-8
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LANG LC_ALL
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

boot() {
  wineserver -p
  wine wineboot --init </dev/null >/dev/null 2>&1
}
boot
# No debugger: a crashing program ends with a failing status.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
  /v Debugger /t REG_SZ /d nonexistent-debugger.exe /f </dev/null >/dev/null 2>&1
# Booting the made prefix once more leaves no services that delay console keys.
wineserver -k
wineserver -w
boot

setarch -R ctest --test-dir "$build" --output-on-failure --timeout 120 "$@"
