#!/usr/bin/env bash
# The desktop program under Wine, as a Windows user meets it: the Linux
# simulator on a pseudo-terminal that the test's Wine prefix names COM1; the
# window's own download through it (the GUI test program's COM case, driven
# through the search wizard), then a project downloaded by brelvantor-cli.exe
# under names with umlauts, printed as a report to a PDF and pictured by
# brelvantor.exe; --help, --version and wrong arguments without a display.
# Usage: gui_e2e.sh SOURCE_DIR GUI_EXE TEST_GUI_EXE CLI_EXE LINUX_SIM BASE_WINE_PREFIX
set -euo pipefail
source_dir="$1"
gui_exe="$2"
test_gui_exe="$3"
cli_exe="$4"
sim="$5"
base_prefix="$6"

state="$source_dir/sim/states/new-format-L.json"
# A job that has not ended by then hangs.
limit=300

work="$(mktemp -d)"
source "$source_dir/tests/wine/common.sh"
sim_pid=""
cleanup() {
  wine_stop "$sim_pid"
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

wine_start_sim "$work/line" "$work/sim" "$sim" "$state"
sim_pid=$started_sim
wine_prefix_with_com1 "$base_prefix" "$work/line"
wine_keep_server

export BRELVANTOR_SETTINGS="$work/settings" BRELVANTOR_CURVES="$work/curves" BRELVANTOR_PORTS="1=COM1"
# The window's update check at start must not reach out of the machine.
export BRELVANTOR_UPDATE_SERVER="ftp://nobody:none@127.0.0.1:1/"
run() {  # EXE ARGS...: exit code in `code`, output in $work/out, messages in $work/err
  local exe="$1"
  shift
  set +e
  # QT_* settings such as QT_QPA_PLATFORM reach the program through wine-run.sh.
  timeout "$limit" "$source_dir/cmake/wine-run.sh" "$(dirname "$base_prefix")/fonts" "$wine" "$exe" "$@" >"$work/out" 2>"$work/err"
  code=$?
  set -e
}

# The window downloads through the wizard over COM1, saves and opens again,
# and uploads a curve into a slot of the hammer.
BRELVANTOR_TEST_COM_PORT=COM1 QT_QPA_PLATFORM=offscreen run "$test_gui_exe" --gtest_filter='CDeviceComTest.*'
if [ "$code" != 0 ] || ! grep -q '\[  PASSED  \] 2 tests' "$work/out" || grep -q SKIPPED "$work/out"; then
  fail "the window's download and curve upload over COM1 (exit $code):"
  cat "$work/out" "$work/err" >&2
fi

# A project under umlaut names, from the hammer through the CLI.
mkdir -p "$work/Jürgen"
project="$work/Jürgen/Brücke.zvh"
run "$cli_exe" download --port 1 -o "$project"
[ "$code" = 0 ] || fail "download with brelvantor-cli.exe: exit $code: $(cat "$work/err")"

# The report as a PDF: pages, page numbers, the project's name.
pdf="$work/Jürgen/Brücke Bericht.pdf"
QT_QPA_PLATFORM=offscreen run "$gui_exe" --print-pdf "$pdf" --report "$project"
if [ "$code" != 0 ]; then
  fail "--print-pdf --report: exit $code: $(cat "$work/err")"
else
  pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
  [ "${pages:-0}" -ge 2 ] || fail "the report has ${pages:-no} pages"
  text="$(pdftotext -layout "$pdf" -)"
  grep -q "Page 1 of $pages" <<<"$text" || fail "no 'Page 1 of $pages' in the report"
  grep -q "Brücke.zvh" <<<"$text" || fail "the report does not name Brücke.zvh"
fi
# The Series tab printed as the Print command prints it.
QT_QPA_PLATFORM=offscreen run "$gui_exe" --print-pdf "$work/Jürgen/Serien.pdf" "$project"
[ "$code" = 0 ] && [ -s "$work/Jürgen/Serien.pdf" ] || fail "--print-pdf of the Series tab: exit $code: $(cat "$work/err")"

# A picture of the window with the project, on both tabs.
for tab in series summary; do
  QT_QPA_PLATFORM=offscreen run "$gui_exe" --screenshot "$work/Jürgen/$tab.png" --tab "$tab" "$project"
  if [ "$code" != 0 ] || grep -q "not painted" "$work/err"; then
    fail "--screenshot --tab $tab: exit $code: $(cat "$work/err")"
  else
    size="$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$work/Jürgen/$tab.png")"
    read -r width height <<<"$size"
    [ "$width" -ge 600 ] && [ "$height" -ge 400 ] || fail "the $tab picture is ${width}x${height}"
  fi
done

# Answers without a display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
run "$gui_exe" --version
[ "$code" = 0 ] && grep -q '^brelvantor [0-9]' "$work/out" || fail "--version: exit $code: $(cat "$work/out")"
run "$gui_exe" --help
[ "$code" = 0 ] && grep -q '^Usage: brelvantor' "$work/out" || fail "--help: exit $code"
run "$gui_exe" --tab diagram
[ "$code" = 2 ] && grep -q -- '--tab takes series or summary' "$work/err" || fail "--tab diagram: exit $code"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the desktop program under Wine: all checks passed"
