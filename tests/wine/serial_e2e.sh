#!/usr/bin/env bash
# brelvantor-cli.exe under Wine against the Linux simulator over COM1: a Wine
# prefix of the test's own names the simulator's terminal COM1, and every
# hammer job (identify, download with its export, raw reply and log, the curve
# slots, the custom statistics, delete-all) must end as the Linux CLI ends it
# against a second simulator from the same state: the same exit code, the same
# standard output, and byte for byte the same files. Then the download once
# more on a line paced like 38400 baud, and against the simulator's faults: no
# hang, a message, and the project that was there stays as it was.
# Usage: serial_e2e.sh SOURCE_DIR CLI_EXE LINUX_SIM LINUX_CLI BASE_WINE_PREFIX
set -euo pipefail
source_dir="$1"
cli_exe="$2"
sim="$3"
linux_cli="$4"
base_prefix="$5"

state="$source_dir/sim/states/new-format-L.json"
# A job that has not ended by then hangs.
limit=180

work="$(mktemp -d)"
source "$source_dir/tests/wine/common.sh"
declare -A sim_pid=()
stop_sim() {  # win|linux
  wine_stop "${sim_pid[$1]:-}"
  sim_pid[$1]=""
}
cleanup() {
  stop_sim win
  stop_sim linux
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A simulator of its own for each side, on a stable link: $work/win-line is
# what COM1 leads to.
start_sim() {  # win|linux SIM_OPTIONS...
  local side="$1"
  shift
  stop_sim "$side"
  wine_start_sim "$work/$side-line" "$work/$side-sim" "$sim" "$state" "$@"
  sim_pid[$side]=$started_sim
}

wine_prefix_with_com1 "$base_prefix" "$work/win-line"
wine_keep_server

# Each side's settings, curve library and port table.
mkdir -p "$work/win" "$work/linux"
run() {  # win|linux ARGS...: exit code in `code`, output in `out`, messages in `err`
  local side="$1"
  shift
  set +e
  if [ "$side" = win ]; then
    BRELVANTOR_SETTINGS="$work/win/settings" BRELVANTOR_CURVES="$work/win/curves" BRELVANTOR_PORTS="1=COM1" \
      timeout "$limit" "$wine" "$cli_exe" "$@" >"$work/out" 2>"$work/err"
  else
    BRELVANTOR_SETTINGS="$work/linux/settings" BRELVANTOR_CURVES="$work/linux/curves" \
      BRELVANTOR_PORTS="1=$work/linux-line" timeout "$limit" "$linux_cli" "$@" >"$work/out" 2>"$work/err"
  fi
  code=$?
  set -e
  # Windows ends its lines with CR LF; the port line names the device behind
  # COM1, which differs by design.
  out="$(tr -d '\r' <"$work/out" | grep -v '^Port:' || true)"
  err="$(tr -d '\r' <"$work/err")"
  [ "$code" != 124 ] || fail "$side: '$*' did not end within $limit s"
}

# Runs a job on both sides; they must end alike. FILES are the job's output
# files, given as {} in the arguments and compared byte for byte.
both() {  # WHAT EXPECTED_CODE ARGS...
  local what="$1" expected="$2"
  shift 2
  local win_args=() linux_args=()
  for a in "$@"; do
    win_args+=("${a//\{\}/$work/win}")
    linux_args+=("${a//\{\}/$work/linux}")
  done
  run win "${win_args[@]}"
  local win_code="$code" win_out="$out" win_err="$err"
  run linux "${linux_args[@]}"
  if [ "$win_code" != "$expected" ] || [ "$code" != "$expected" ]; then
    fail "$what: exit $win_code under Wine, $code on Linux (expected $expected)"
    printf '  Wine: %s\n  Linux: %s\n' "$win_err" "$err" >&2
  elif [ "$win_out" != "$out" ]; then
    fail "$what: the output differs"
    diff <(printf '%s\n' "$win_out") <(printf '%s\n' "$out") >&2 || true
  fi
}

same_file() {  # WHAT NAME
  if ! cmp -s "$work/win/$2" "$work/linux/$2"; then
    fail "$1: $2 differs between Wine and Linux"
  fi
}

start_sim win
start_sim linux

both "identify" 0 identify --port 1
grep -q 'TB-L-20417' <<<"$out" || fail "identify: no serial number in: $out"

both "download" 0 download --port 1 -o {}/project.zvh --export {}/export.txt --raw {}/reply.raw --log {}/line.log
for f in project.zvh export.txt reply.raw; do same_file download "$f"; done
[ -s "$work/win/line.log" ] || fail "download: no traffic log under Wine"

both "slots" 0 slots --port 1
both "slot cleared" 0 slots clear C2 --yes --port 1
both "slot filled" 0 slots upload Prefab --slot C3 --yes --port 1
both "slots afterwards" 0 slots --port 1
grep -q 'C3:  Prefab' <<<"$out" || fail "slots: C3 does not hold Prefab: $out"

both "statistics" 0 stats get --port 1
both "statistics set" 0 stats set --min 5 --upper 1 --port 1
both "statistics afterwards" 0 stats get --port 1
grep -q 'Minimum number of impacts: *5' <<<"$out" || fail "stats: the minimum did not change: $out"

both "delete" 0 delete-all --yes --port 1
both "download of nothing" 9 download --port 1 -o {}/empty.zvh
[ ! -e "$work/win/empty.zvh" ] || fail "a project was written without series"

# Names beyond ASCII, from the command line to the file system: a project and
# its export under names with umlauts, in a folder with one.
start_sim win
mkdir -p "$work/win/Jürgen"
run win download --port 1 -o "$work/win/Jürgen/Brücke.zvh" --export "$work/win/Jürgen/Brücke.txt"
[ "$code" = 0 ] || fail "download to Brücke.zvh: exit $code: $err"
cmp -s "$work/win/Jürgen/Brücke.zvh" "$work/linux/project.zvh" || fail "Brücke.zvh is not the project"
cmp -s "$work/win/Jürgen/Brücke.txt" "$work/linux/export.txt" || fail "Brücke.txt is not the export"
[ "$(ls "$work/win/Jürgen" | tr '\n' ' ')" = "Brücke.txt Brücke.zvh " ] ||
  fail "names in Jürgen: $(ls "$work/win/Jürgen")"

# A line paced like 38400 baud (the hammer's own) delivers the same project.
start_sim win --line-rate 3840
run win download --port 1 -o "$work/win/paced.zvh"
[ "$code" = 0 ] || fail "paced download: exit $code: $err"
cmp -s "$work/win/paced.zvh" "$work/linux/project.zvh" || fail "paced download: the project differs"

# Faults: each ends as on Linux, within the time limit and with a message;
# a download that fails leaves the project that was there as it was.
printf 'the project that was there' >"$work/kept-before"
for fault in cut crc stall refuse mute format=9 gone-after=2; do
  start_sim linux --fault "$fault"
  run linux download --port 1 -o "$work/linux/kept.zvh"
  linux_code="$code"
  start_sim win --fault "$fault"
  cp "$work/kept-before" "$work/win/kept.zvh"
  run win download --port 1 -o "$work/win/kept.zvh"
  [ "$code" = "$linux_code" ] || fail "fault $fault: exit $code under Wine, $linux_code on Linux: $err"
  if [ "$code" != 0 ]; then
    [ -n "$err" ] || fail "fault $fault: no message"
    cmp -s "$work/win/kept.zvh" "$work/kept-before" || fail "fault $fault: the kept project changed under Wine"
  fi
done

# Without BRELVANTOR_SETTINGS the settings live in the registry: after the
# first start all five values are there, numbers as REG_DWORD, texts as REG_SZ.
start_sim win
set +e
env -u BRELVANTOR_SETTINGS BRELVANTOR_CURVES="$work/win/curves" BRELVANTOR_PORTS="1=COM1" \
  timeout "$limit" "$wine" "$cli_exe" identify --port 1 >"$work/out" 2>"$work/err"
code=$?
set -e
[ "$code" = 0 ] || fail "identify with the registry store: exit $code: $(cat "$work/err")"
"$wine" reg query 'HKCU\Software\Tolvex\Brelvantor\Settings' 2>/dev/null | tr -d '\r' >"$work/reg"
for value in 'Pfad REG_SZ' 'LanguageFile REG_SZ' 'DataFolder REG_SZ' 'GridCheck REG_DWORD' 'DTFormat REG_DWORD'; do
  set -- $value
  grep -Eq "^ +$1 +$2( |\$)" "$work/reg" || fail "registry: no $2 value $1 in $(cat "$work/reg")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "serial end-to-end under Wine: all checks passed"
