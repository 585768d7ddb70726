#!/usr/bin/env bash
# How fast brelvantor-cli.exe downloads under Wine over a COM port that leads
# to the Linux simulator's terminal: the large state (158 series, 65 kB of
# reply) once on a line paced like 38400 baud, where the reply should take
# hardly longer than the line needs for it, and once unpaced. Prints figures,
# asserts nothing. The download phase is read from the CLI's traffic log: from
# the request before the longest reply to the reply's last bytes.
# Usage: wine_serial_download.sh CLI_EXE LINUX_SIM [BASE_WINE_PREFIX]
#   e.g. tests/bench/wine_serial_download.sh build/windows/bin/brelvantor-cli.exe \
#          build/debug/bin/brelvantor-sim build/windows/wine
set -euo pipefail
cli_exe="$1"
sim="$2"
base_prefix="${3:-}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

work="$(mktemp -d)"
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=d
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$base_prefix" ] && [ -f "$base_prefix/system.reg" ]; then
  cp -a "$base_prefix" "$WINEPREFIX"
else
  "$wine" wineboot --init >/dev/null 2>&1
fi
# COM1 leads to the simulator; the port table names COM1 alone, so the
# machine's own serial devices, which Wine numbers too, are never opened.
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$work/line" /f >/dev/null 2>&1
"$wineserver" -w

# Seconds since midnight of a log time stamp (hh:mm:ss.mmm).
phase() {  # LOG: prints "bytes seconds"
  awk '
    function t(s) { split(s, a, ":"); return a[1] * 3600 + a[2] * 60 + a[3] }
    $2 == ">" { last_out = t($1); if (n > best) { best = n; from = start; to = end }; n = 0; next }
    $2 == "<" {
      if (n == 0) start = last_out
      end = t($1)
      for (i = 3; i <= NF && $i ~ /^[0-9A-F][0-9A-F]$/; i++) n++
    }
    END { if (n > best) { best = n; from = start; to = end }; printf "%d %.3f\n", best, to - from }
  ' "$1"
}

run() {  # LABEL LINE_RATE (0: unpaced)
  local label="$1" rate="$2" options=()
  [ "$rate" = 0 ] || options=(--line-rate "$rate")
  rm -f "$work/line"
  "$sim" --state "$source_dir/sim/states/large.json" --link "$work/line" "${options[@]}" >/dev/null 2>&1 &
  sim_pid=$!
  for _ in $(seq 500); do [ -L "$work/line" ] && break; sleep 0.02; done
  local t0 t1
  t0=$(date +%s.%N)
  BRELVANTOR_SETTINGS="$work/settings" BRELVANTOR_CURVES="$work/curves" BRELVANTOR_PORTS="1=COM1" \
    "$wine" "$cli_exe" download --port 1 -o "$work/$label.zvh" --log "$work/$label.log" >/dev/null \
    2>"$work/$label.err" || { cat "$work/$label.err" >&2; exit 1; }
  t1=$(date +%s.%N)
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
  read -r bytes seconds < <(phase "$work/$label.log")
  awk -v label="$label" -v rate="$rate" -v bytes="$bytes" -v s="$seconds" -v total="$(echo "$t1 - $t0" | bc)" '
    BEGIN {
      printf "%-8s reply %d bytes in %.3f s (%.3f MB/s); whole program under Wine %.2f s", label, bytes, s, bytes / s / 1e6, total
      if (rate > 0) { line = bytes / rate; printf "; line time %.3f s, wall/line %.4f (%+.2f %%)", line, s / line, (s / line - 1) * 100 }
      printf "\n"
    }'
}

run paced 3840
run unpaced 0
