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
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
source "$root/tests/wine/common.sh"
sim_pid=""
cleanup() {
  wine_stop "$sim_pid"
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

wine_start_sim "$work/line" "$work/sim" "$sim" "$root/sim/states/new-format-L.json"
sim_pid=$started_sim
wine_prefix_with_com1 "$build/wine" "$work/line"

# Wine's message font is "MS Shell Dlg", a name Qt's font list under Wine does
# not hold (nor Wine's own Tahoma), so Qt would draw with whatever family comes
# first, a serif one here. A Windows PC's message font is Segoe UI at 9 points
# (12 pixels): DejaVu Sans at 12 pixels is the nearest this machine has.
face="DejaVu Sans"
logfont=$(/usr/bin/python3 -c '
import struct, sys
face = sys.argv[1].encode("utf-16-le").ljust(64, b"\0")
print((struct.pack("<5l8B", -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22) + face).hex())' "$face")
for name in MessageFont MenuFont StatusFont CaptionFont SmCaptionFont IconFont; do
  "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v "$name" /t REG_BINARY /d "$logfont" /f >/dev/null 2>&1
done
"$wineserver" -w

# The tour writes into a folder of Windows' own naming; Z: is the Linux root.
BRELVANTOR_TEST_COM_PORT=COM1 BRELVANTOR_UPDATE_SERVER="ftp://nobody:none@127.0.0.1:1/" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$wine" "$build/bin/gui_windows_tour.exe" "Z:$out"
"$wineserver" -w
