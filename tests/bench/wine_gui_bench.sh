#!/usr/bin/env bash
# The desktop program's figures under Wine against Linux, measured in the same
# run: start-up to the first paint of the window (brelvantor --screenshot, which
# prints the milliseconds), and the Series and Summary tabs' benchmarks with the
# same number of series, as ratios Wine / Linux.
# Usage: tests/bench/wine_gui_bench.sh [SERIES [ROUNDS]]   (default 5000 series, 5 start-ups)
# Needs build/release (or build/debug) for Linux and build/windows with
# `cmake --build --preset windows --target bench_series_view bench_summary_view`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
series=${1:-5000}
rounds=${2:-5}
linux=$root/build/release/bin
[ -x "$linux/bench_series_view" ] || linux=$root/build/debug/bin
win=$root/build/windows/bin
export WINEPREFIX=$root/build/windows/wine WINEDEBUG=-all QT_QPA_PLATFORM=offscreen
# As the tests run them: QT_* passed on, the fonts the Linux run draws with.
wine() { "$root/cmake/wine-run.sh" "$root/build/windows/fonts" /usr/lib/wine/wine64 "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
export BRELVANTOR_SETTINGS=$work/settings BRELVANTOR_CURVES=$work/curves
export BRELVANTOR_UPDATE_SERVER="ftp://nobody:none@127.0.0.1:1/"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "Linux: $linux, Windows: $win under $(/usr/lib/wine/wine64 --version)"
wine "$win/brelvantor.exe" --version >/dev/null  # Wine's server up before anything is timed
# Two figures a start: from the program's main() to its first paint (printed by
# --screenshot), and the wall time of the whole run, Wine's own start included.
for side in linux wine; do
  for _ in $(seq "$rounds"); do
    begin=$(date +%s%N)
    if [ $side = linux ]; then
      painted=$("$linux/brelvantor" --screenshot "$work/shot.png" 2>/dev/null | tr -d '\r')
    else
      painted=$(wine "$win/brelvantor.exe" --screenshot "$work/shot.png" 2>/dev/null | tr -d '\r')
    fi
    echo "$painted $(( ($(date +%s%N) - begin) / 1000000 ))"
  done >"$work/start-$side"
done
for column in 1 2; do
  for side in linux wine; do
    cut -d' ' -f$column "$work/start-$side" | median >"$work/median-$side"
  done
  [ $column = 1 ] && what="main() to first paint" || what="whole run (wall)"
  printf '%s (median of %s): Linux %s ms, Wine %s ms, ratio %.2f\n' "$what" "$rounds" \
    "$(cat "$work/median-linux")" "$(cat "$work/median-wine")" \
    "$(echo "$(cat "$work/median-wine") / $(cat "$work/median-linux")" | bc -l)"
done

# Every "NAME: ... mean X ms" or "NAME: X ms" line of both runs, side by side.
for bench in bench_series_view bench_summary_view; do
  "$linux/$bench" "$series" >"$work/$bench-linux"
  wine "$win/$bench.exe" "$series" | tr -d '\r' >"$work/$bench-wine"
  echo "$bench $series (Linux ms, Wine ms, ratio):"
  /usr/bin/python3 - "$work/$bench-linux" "$work/$bench-wine" <<'PY'
import re, sys
def figures(path):
    out = {}
    for line in open(path):
        m = re.match(r"\s*(.+?):\s.*?(?:mean )?([0-9.]+) ms", line)
        if m:
            out[m.group(1)] = float(m.group(2))
    return out
lin, win = figures(sys.argv[1]), figures(sys.argv[2])
for name, ms in lin.items():
    if name in win and ms > 0:
        print(f"  {name:55s} {ms:9.1f} {win[name]:9.1f}   {win[name] / ms:5.2f}")
PY
done
