#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of the test's own.
# Packs a signed installer with make-installer.sh from the build's
# configuration and a throw-away code-signing certificate, and checks that the
# installer, the programs it installs and its uninstaller carry the signature.
# Then silently for all users (/AllUsers) and for the current user (the
# default): the files, the Start-menu entry, the file types, the "Apps &
# features" entry in HKLM or HKCU; a project opened through its file type
# reaches the program; the installed desktop program paints its window and
# keeps its settings in the registry; an installation over it leaves the same
# files; the silent uninstallation takes away every file and key of ours and
# nothing else (the program's settings, the user's curves in the library
# beside the program, another program's claim on an extension).
# Usage: installer.sh SOURCE_DIR INSTALLER_CONFIG INSTALLER_NAME WINE WINESERVER
set -euo pipefail
source_dir="$1"
config="$2"
installer_name="$3"
wine="$4"
wineserver="$5"

# A step that has not ended by then hangs.
limit=300

work="$(mktemp -d)"
# winemenubuilder would copy the Start-menu entry and the file types into the
# Linux desktop of whoever runs the test.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config"
# Wine reads file names and the environment in the locale's encoding.
export LC_ALL=C.UTF-8
# The programs keep their settings where Windows keeps them: in the registry.
unset BRELVANTOR_SETTINGS BRELVANTOR_CURVES BRELVANTOR_PORTS
# The desktop program's update check at start must not reach out of the machine.
export BRELVANTOR_UPDATE_SERVER="ftp://nobody:none@127.0.0.1:1/"
xvfb_pid=""
cleanup() {
  # Only the processes of this prefix, which the test started.
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
now() { date +%s.%N; }
# Waits until every process of the prefix has ended (the installers, the
# uninstaller's copy of itself, the program, Wine's own services).
wait_idle() {
  timeout "$limit" "$wineserver" -w || { fail "Wine's processes did not end within $limit s"; "$wineserver" -k; }
}
# "$wine" ARGS, started again when it reached the prefix's Wine server just
# as that ended (the server ends a few seconds after the prefix's last
# program; a program connecting in that moment dies with "wine client error"
# before it has done anything). Anything else it says goes to standard error.
run_wine() {
  local err rc
  err="$(mktemp "$work/wine-err.XXXXXX")"
  for _ in 1 2 3; do
    rc=0
    "$wine" "$@" 2>"$err" || rc=$?
    grep -q '^wine client error' "$err" || break
    "$wineserver" -w 2>/dev/null || true
  done
  cat "$err" >&2
  rm -f "$err"
  return "$rc"
}
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# The value of a registry entry ("" names the key's default value); fails when
# the key or the value is missing.
reg_value() {  # KEY NAME
  local out which=(/v "$2")
  [ -n "$2" ] || which=(/ve)
  # What Wine and reg said of a failed query is kept for the failure's text.
  out="$(run_wine reg query "$1" "${which[@]}" 2>"$work/reg.err")" || { printf '%s\n' "$out" >>"$work/reg.err"; return 1; }
  out="$(printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p' | head -n1)"
  printf '%s' "$out"
}
key_exists() { run_wine reg query "$1" >/dev/null 2>&1; }
# A value that cannot be read is asked for once more before it counts as
# missing: a Wine program can fail to start for reasons of Wine's own (what it
# said goes into the failure).
expect_value() {  # KEY NAME EXPECTED
  local got
  if ! got="$(reg_value "$1" "$2")" && ! got="$(reg_value "$1" "$2")"; then
    fail "$1 [${2:-default}] is missing: $(tr -d '\r' <"$work/reg.err" | grep . | head -n3 | tr '\n' ' ')"
  elif [ "$got" != "$3" ]; then
    fail "$1 [${2:-default}] is '$got', expected '$3'"
  fi
}
unix_path() { run_wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { run_wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
cmd_echo() { run_wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
# Runs a command line as the registry holds it: a quoted program and its arguments.
run_command_line() {  # COMMAND_LINE
  [[ "$1" =~ ^\"([^\"]+)\"(.*)$ ]] || { fail "not a command line: $1"; return 1; }
  local args
  read -r -a args <<<"${BASH_REMATCH[2]}"
  run_wine "${BASH_REMATCH[1]}" "${args[@]}"
}

# Windows on the Xvfb display, found by their title (an extended regex of the
# whole title). Keys go to the window under the pointer: Xvfb has no window
# manager to give a window the focus.
window_center() {  # TITLE_REGEX: "X Y" of the first window with that title
  local id
  id="$(xwininfo -root -tree 2>/dev/null | grep -E "^ +0x[0-9a-f]+ \"$1\": \(" | awk '{print $1}' | head -n1)"
  [ -n "$id" ] || return 1
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ +Width/ {w=$NF} /^ +Height/ {h=$NF} END {print int(x + w / 2), int(y + h / 2)}'
}
wait_window() {  # TITLE_REGEX
  for _ in $(seq $((limit * 10))); do
    window_center "$1" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}
press() {  # TITLE_REGEX KEY...: the keys, in that window
  local at
  at="$(window_center "$1")" || return 1
  shift
  xdotool mousemove "${at% *}" "${at#* }" key --delay 200 "$@"
}
# Presses KEY in the window until a window titled DONE_REGEX is there (the
# Next button of an installation's page waits until the files are in).
press_until() {  # TITLE_REGEX KEY DONE_REGEX
  for _ in $(seq $((limit * 2))); do
    window_center "$3" >/dev/null && return 0
    press "$1" "$2" || true
    sleep 0.5
  done
  return 1
}

# --- A signed installer --------------------------------------------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Brelvantor test signing" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=critical,digitalSignature \
  -keyout "$work/sign.key" -out "$work/sign.pem" 2>/dev/null
installer="$work/$installer_name"
started="$(now)"
BRELVANTOR_SIGN_CERT="$work/sign.pem" BRELVANTOR_SIGN_KEY="$work/sign.key" \
  bash "$source_dir/dist/windows/make-installer.sh" "$config" "$installer" 2>"$work/make.log" ||
  { cat "$work/make.log" >&2; echo "the installer could not be made" >&2; exit 1; }
echo "installer: $installer_name, $(stat -c %s "$installer") bytes, made in $(seconds_since "$started") s"
stage="$installer.d/stage"
signed() { osslsigncode verify -CAfile "$work/sign.pem" "$1" 2>&1 | grep -q '^Signature verification: ok'; }
signed "$installer" || fail "the installer is not signed"
gui=0
[ -f "$stage/brelvantor.exe" ] && gui=1
((gui)) || echo "SKIP: brelvantor.exe is not in this build; only the command-line program is installed"

run_wine wineboot --init >/dev/null 2>&1
wait_idle

# The desktop program needs a display under Wine (its windows platform).
if ((gui)); then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 500); do [ -s "$work/display" ] && break; sleep 0.02; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
fi

uninst='Software\Microsoft\Windows\CurrentVersion\Uninstall\Brelvantor'
version="$(sed -n "s/^version='\(.*\)'$/\1/p" "$config")"

# Every staged file is installed as it was staged, beside the uninstaller, and
# nothing else.
check_files() {  # UNIX_FOLDER
  local dir="$1" f rel
  while IFS= read -r -d '' f; do
    rel="${f#"$stage/"}"
    cmp -s "$f" "$dir/$rel" || fail "$rel is not installed as staged"
  done < <(find "$stage" -type f -print0)
  local expected actual
  expected="$( (cd "$stage" && find . -type f; echo ./uninstall.exe) | sort)"
  actual="$(cd "$dir" && find . -type f | sort)"
  [ "$expected" = "$actual" ] || fail "the folder holds other files than staged: $(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | tr '\n' ' ')"
  signed "$dir/uninstall.exe" || fail "the uninstaller is not signed"
  signed "$dir/brelvantor-cli.exe" || fail "the installed brelvantor-cli.exe is not signed"
}

# The entries a mode's installation makes, in ROOT (HKCU or HKLM).
check_entries() {  # ROOT WINDOWS_FOLDER MODE START_MENU_UNIX_FOLDER
  local root="$1" win="$2" mode="$3" menu="$4"
  local main=brelvantor-cli.exe
  ((gui)) && main=brelvantor.exe
  expect_value "$root\\$uninst" DisplayName Brelvantor
  expect_value "$root\\$uninst" DisplayVersion "$version"
  expect_value "$root\\$uninst" Publisher "Tolvex SA"
  expect_value "$root\\$uninst" DisplayIcon "$win\\$main,0"
  expect_value "$root\\$uninst" InstallLocation "$win"
  expect_value "$root\\$uninst" UninstallString "\"$win\\uninstall.exe\" /$mode"
  expect_value "$root\\$uninst" QuietUninstallString "\"$win\\uninstall.exe\" /$mode /S"
  local size
  size="$(reg_value "$root\\$uninst" EstimatedSize)" || size=0
  ((size > 0)) || fail "EstimatedSize is $size"
  ((gui)) || return 0
  if [ ! -f "$menu/Brelvantor.lnk" ]; then
    fail "no Start-menu entry in $menu"
  elif ! python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); t = sys.argv[2]
sys.exit(0 if t.encode() in d or t.encode("utf-16-le") in d else 1)' "$menu/Brelvantor.lnk" "$win\\brelvantor.exe"; then
    fail "the Start-menu entry does not lead to $win\\brelvantor.exe"
  fi
  local classes="$root\\Software\\Classes"
  expect_value "$classes\\.zvh" "" Brelvantor.Project
  expect_value "$classes\\.zvc" "" Brelvantor.Curve
  expect_value "$classes\\.zvh\\OpenWithProgids" Brelvantor.Project ""
  expect_value "$classes\\Brelvantor.Project\\DefaultIcon" "" "$win\\brelvantor.exe,-11"
  expect_value "$classes\\Brelvantor.Curve\\DefaultIcon" "" "$win\\brelvantor.exe,-12"
  expect_value "$classes\\Brelvantor.Project\\shell\\open\\command" "" "\"$win\\brelvantor.exe\" \"%1\""
  expect_value "$classes\\Brelvantor.Curve\\shell\\open\\command" "" "\"$win\\brelvantor.exe\" \"%1\""
}

# Nothing of ours is left in ROOT or the prefix's files (user files made by the
# test aside).
check_removed() {  # ROOT UNIX_FOLDER START_MENU_UNIX_FOLDER
  local root="$1" dir="$2" menu="$3" key
  for key in "$uninst" 'Software\Classes\Brelvantor.Project' 'Software\Classes\Brelvantor.Curve' \
    'Software\Classes\.zvh'; do
    key_exists "$root\\$key" && fail "$root\\$key is left behind"
  done
  [ ! -e "$dir" ] || fail "$dir is left behind: $(ls -A "$dir" | tr '\n' ' ')"
  [ ! -e "$menu/Brelvantor.lnk" ] || fail "the Start-menu entry is left behind"
  local left
  left="$(find "$WINEPREFIX/drive_c" \( -iname 'brelvantor*' -o -iname 'qt6*.dll' -o -iname 'uninstall.exe' \) | head)"
  [ -z "$left" ] || fail "files left behind: $left"
}

mkdir -p "$work/test-data"
cp "$source_dir/tests/fixtures/doc/project_v3.zvh" "$work/test-data/site north.zvh"

# What a program folder holds after the uninstallation: only what the user (or
# the program for the user) put there, the curve library beside the program.
check_only_curves_left() {  # UNIX_FOLDER EXPECTED ("./CustomCurves ./CustomCurves/x.zvc ...")
  local left
  # (a folder that is gone holds nothing)
  left="$(cd "$1" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')" || left=""
  [ "${left% }" = "$2" ] || fail "the program folder should hold only the user's curves ($2): $left"
}

# After an uninstallation: the program folder holds only LEFT (then it is
# cleared for the next run), and no file or entry of ours is in ROOT.
check_uninstalled() {  # ROOT UNIX_FOLDER START_MENU_UNIX_FOLDER LEFT
  check_only_curves_left "$2" "$4"
  rm -rf "$2"
  check_removed "$1" "$2" "$3"
}

# --- For all users ------------------------------------------------------------------
# First, while the program's settings are fresh: they name the program folder,
# and once a folder they name is gone the program says so at its next start.
started="$(now)"
run_wine "$installer" /S /AllUsers || fail "the all-users installation ended with $?"
install_s="$(seconds_since "$started")"
wait_idle
echo "all-users install: $install_s s (until Wine was idle: $(seconds_since "$started") s)"
all_win="$(cmd_echo '%ProgramFiles%')\\Brelvantor"
all_dir="$(unix_path "$all_win")"
all_menu="$(unix_path "$(cmd_echo '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs")"
check_files "$all_dir"
check_entries HKLM "$all_win" AllUsers "$all_menu"

all_left=""
if ((gui)); then
  # A project opened through its file type (Wine's shell reads the machine's
  # file types, not the user's, which are checked as entries below) reaches
  # the program: its window is titled with the project. The program is then
  # asked to close, as a click on its close box would.
  run_wine start /unix "$work/test-data/site north.zvh" >/dev/null 2>&1 || fail "start ended with $?"
  wait_window 'TOLVEX BRELVANTOR - .*site north\.zvh' ||
    fail "no window shows the project opened through its file type: $(xwininfo -root -tree 2>/dev/null |
      grep -o '"[^"]*": ("brelvantor.exe"' | head -n3 | tr '\n' ' ')"
  run_wine taskkill /im brelvantor.exe >/dev/null 2>&1 || true
  wait_idle
  # The project's own curve went into the curve library, which lies beside the
  # program where the program may write (as it may under Wine).
  all_left="./CustomCurves ./CustomCurves/MYCURVE.zvc"
fi

started="$(now)"
run_command_line "$(reg_value "HKLM\\$uninst" QuietUninstallString)" || fail "the all-users uninstallation ended with $?"
# The uninstaller goes on in a copy of itself after the one started has ended.
wait_idle
echo "all-users uninstall: $(seconds_since "$started") s (until Wine was idle)"
check_uninstalled HKLM "$all_dir" "$all_menu" "$all_left"

# --- For the current user -------------------------------------------------------------
# Another program's claim on .zvc, which the uninstaller must leave alone.
run_wine reg add 'HKCU\Software\Classes\.zvc\OpenWithProgids' /v Other.Viewer /d "" /f >/dev/null 2>&1

started="$(now)"
run_wine "$installer" /S || fail "the per-user installation ended with $?"
install_s="$(seconds_since "$started")"
wait_idle
echo "per-user install: $install_s s (until Wine was idle: $(seconds_since "$started") s)"
local_app_data="$(cmd_echo '%LOCALAPPDATA%')"
user_win="$local_app_data\\Programs\\Brelvantor"
user_dir="$(unix_path "$user_win")"
user_menu="$(unix_path "$(cmd_echo '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")"
check_files "$user_dir"
check_entries HKCU "$user_win" CurrentUser "$user_menu"

# The installed command-line program runs from its folder.
out="$(run_wine "$user_dir/brelvantor-cli.exe" --version 2>&1 | tr -d '\r' | head -n1)" || true
[ "$out" = "brelvantor-cli $version" ] || fail "brelvantor-cli.exe --version printed '$out'"
# The version information of the installed programs and of the installer
# (UTF-16 texts in their resources).
for exe in "$user_dir"/brelvantor*.exe "$installer"; do
  python3 - "$exe" "$version" <<'EOF' || fail "$(basename "$exe") has no version information for $version"
import re, sys
data = open(sys.argv[1], "rb").read()
def has(name, value):
    # The name, its terminating zero, up to one zero of padding, the value.
    pattern = re.escape(name.encode("utf-16-le")) + b"\\0\\0(\\0\\0)?" + re.escape(value.encode("utf-16-le"))
    return re.search(pattern, data) is not None
sys.exit(0 if has("ProductVersion", sys.argv[2]) and has("CompanyName", "Tolvex SA") else 1)
EOF
done

if ((gui)); then
  # The desktop program from the installed folder paints its main window.
  timeout "$limit" "$wine" "$user_dir/brelvantor.exe" --screenshot "$(windows_path "$work/test-data")\\shot.png" \
    >"$work/shot.out" 2>&1 || fail "brelvantor.exe --screenshot ended with $?: $(tr -d '\r' <"$work/shot.out")"
  wait_idle
  png="$work/test-data/shot.png"
  if [ ! -s "$png" ]; then
    fail "no screenshot"
  else
    # Width and height from the PNG header; a painted window is larger than
    # an icon and compresses to more than a plain area does (the main window
    # with its menu, tool bar and table head takes about 20 kB).
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
      awk '{ printf "%d %d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    size="$(stat -c %s "$png")"
    echo "screenshot: ${width}x${height}, $size bytes"
    ((width >= 400 && height >= 300 && size >= 8000)) || fail "the screenshot looks empty (${width}x${height}, $size bytes)"
  fi
fi
# The programs keep their settings in the registry; the uninstallers leave them.
key_exists 'HKCU\Software\Tolvex\Brelvantor\Settings' || fail "the programs kept no settings in the registry"
settings_before="$(run_wine reg query 'HKCU\Software\Tolvex\Brelvantor' /s 2>/dev/null | tr -d '\r')" || true

# Installed again over itself (as an update does): the same files, one entry.
run_wine "$installer" /S /CurrentUser || fail "the second per-user installation ended with $?"
wait_idle
check_files "$user_dir"
check_entries HKCU "$user_win" CurrentUser "$user_menu"

# A curve of the user's in the library beside the program stays.
mkdir -p "$user_dir/CustomCurves"
cp "$source_dir/tests/fixtures/doc/curve_v2.zvc" "$user_dir/CustomCurves/mine.zvc"
started="$(now)"
run_command_line "$(reg_value "HKCU\\$uninst" QuietUninstallString)" || fail "the per-user uninstallation ended with $?"
wait_idle
echo "per-user uninstall: $(seconds_since "$started") s (until Wine was idle)"
check_uninstalled HKCU "$user_dir" "$user_menu" "./CustomCurves ./CustomCurves/mine.zvc"
expect_value 'HKCU\Software\Classes\.zvc\OpenWithProgids' Other.Viewer ""
settings_after="$(run_wine reg query 'HKCU\Software\Tolvex\Brelvantor' /s 2>/dev/null | tr -d '\r')" || true
[ "$settings_before" = "$settings_after" ] || fail "the program's settings changed with the uninstallation"

# --- As a user clicks through it ----------------------------------------------------------
# The pages by keyboard (see press): "For all users" chosen on the first page
# by its key (Alt+A), Install, and Finish with "Run Brelvantor" as it stands;
# then the uninstaller as "Apps & features" starts it, confirmed and closed.
if ((gui)); then
  # The settings of the earlier runs name folders that are gone now.
  run_wine reg delete 'HKCU\Software\Tolvex\Brelvantor' /f >/dev/null 2>&1 || true
  run_wine "$installer" >/dev/null 2>&1 &
  wait_window 'Brelvantor Setup ?' || fail "the installer's window did not come"
  press 'Brelvantor Setup ?' alt+a Return || fail "no keys into the installer's window"
  press_until 'Brelvantor Setup ?' Return 'TOLVEX BRELVANTOR' ||
    fail "Finish with \"Run Brelvantor\" did not start the program"
  run_wine taskkill /im brelvantor.exe >/dev/null 2>&1 || true
  wait_idle
  check_files "$all_dir"
  check_entries HKLM "$all_win" AllUsers "$all_menu"
  key_exists "HKCU\\$uninst" && fail "the installation chosen for all users made a per-user entry"

  command_line="$(reg_value "HKLM\\$uninst" UninstallString)" || fail "no UninstallString"
  run_command_line "$command_line" >/dev/null 2>&1 &
  wait_window 'Brelvantor Uninstall ?' || fail "the uninstaller's window did not come"
  # Uninstall on the first page, Close on the last; then no window is left.
  for _ in $(seq $((limit * 2))); do
    press 'Brelvantor Uninstall ?' Return || break
    sleep 0.5
  done
  wait_idle
  check_uninstalled HKLM "$all_dir" "$all_menu" ""
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installer under Wine: all passed"
