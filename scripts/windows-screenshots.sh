#!/usr/bin/env bash
# Remakes docs/screenshots/windows-*.png: the desktop program for Windows
# under Wine with its real windows platform, on a virtual X display (Xvfb),
# downloading from the Linux simulator through the Wine COM port COM1, in
# English and in German (tests/gui/WindowsTour.cpp).
# Usage: scripts/windows-screenshots.sh [WINDOWS_BUILD_DIR [OUT_DIR [LINUX_SIM]]]
#        (default build/windows, docs/screenshots, build/debug/bin/brelvantor-sim)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
out=${2:-$root/docs/screenshots}
sim=${3:-$root/build/debug/bin/brelvantor-sim}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=d
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$sim" --state "$root/sim/states/new-format-L.json" --link "$work/line" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 500); do [ -L "$work/line" ] && break; sleep 0.02; done
[ -L "$work/line" ] || { echo "the simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }

if [ -f "$build/wine/system.reg" ]; then
  cp -a "$build/wine" "$WINEPREFIX"
else
  "$wine" wineboot --init >/dev/null 2>&1
fi
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$work/line" /f >/dev/null 2>&1
"$wineserver" -w

# The tour writes into a folder of Windows' own naming; Z: is the Linux root.
BRELVANTOR_TEST_COM_PORT=COM1 BRELVANTOR_UPDATE_SERVER="ftp://nobody:none@127.0.0.1:1/" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$wine" "$build/bin/gui_windows_tour.exe" "Z:$out"
"$wineserver" -w
