#!/usr/bin/env bash
# brelvantor-cli.exe under Wine against the tests' real FTP server on 127.0.0.1:
# the update check sees the Windows installers (".exe", lower case) and nothing
# else, FTPS checks the server's certificate against BRELVANTOR_UPDATE_CA_FILE
# (another authority is refused before the login, the server's own accepted),
# and a download keeps the checked and signed file.
# Usage: update_check.sh SOURCE_DIR CLI_EXE WINE_COMMAND...
set -euo pipefail
source_dir="$1"
cli="$2"
shift 2
wine=("$@")

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

user=update
password=s3cret-pw
start_server() {  # [--tls MODE --cert PEM]
  if [ -n "$server_pid" ]; then kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; fi
  rm -f "$work/port"
  : >"$work/ftp.log"
  /usr/bin/python3 "$source_dir/tests/support/ftp_server.py" --root "$work/srv" --user "$user" \
    --password "$password" --port-file "$work/port" --log "$work/ftp.log" "$@" &
  server_pid=$!
  for _ in $(seq 500); do [ -s "$work/port" ] && break; sleep 0.02; done
  [ -s "$work/port" ] || { echo "the FTP server did not start" >&2; exit 1; }
  port="$(cat "$work/port")"
}

# Runs the CLI; its exit code in `code`, its output (line ends as Windows
# writes them, turned into "\n") in `out` and `err`.
cli() {
  set +e
  "${wine[@]}" "$cli" "$@" >"$work/out" 2>"$work/err"
  code=$?
  set -e
  out="$(tr -d '\r' <"$work/out")"
  err="$(tr -d '\r' <"$work/err")"
}

expect() {  # WHAT EXPECTED_CODE EXPECTED_OUT
  if [ "$code" != "$2" ] || [ "$out" != "$3" ]; then
    fail "$1: exit $code (expected $2)"
    printf '  out: %s\n  expected: %s\n  err: %s\n' "$out" "$3" "$err" >&2
  fi
}

# Wine reads the environment and file names in the locale's encoding.
export LC_ALL=C.UTF-8
# The program's settings stay in a file of the test's own.
export BRELVANTOR_SETTINGS="$work/settings.ini"
unset BRELVANTOR_UPDATE_CA_FILE

folder="$work/srv/ZvUpgrade/Brelvantor"
mkdir -p "$folder"
printf old >"$folder/Brelvantor_V_2_3_0_0.exe"
head -c 4321 /dev/urandom >"$folder/Brelvantor_V_2_10_0_0.exe"
printf 'upper case' >"$folder/Brelvantor_V_9_0_0_0.EXE"
printf 'the Linux package' >"$folder/Brelvantor_V_9_1_0_0.deb"
sha256sum "$folder/Brelvantor_V_2_10_0_0.exe" | cut -d' ' -f1 >"$folder/Brelvantor_V_2_10_0_0.exe.sha256"
# Installers are offered only signed: a key of the test's own, trusted through
# BRELVANTOR_UPDATE_KEYS (a Windows path).
minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
minisign -S -s "$work/release.key" -m "$folder/Brelvantor_V_2_10_0_0.exe" \
  -t "file=Brelvantor_V_2_10_0_0.exe version=2.10.0.0" >/dev/null
export BRELVANTOR_UPDATE_KEYS="Z:${work//\//\\}\\release.pub"

start_server
export BRELVANTOR_UPDATE_SERVER="ftp://$user:$password@127.0.0.1:$port/"
cli update check
expect "plain FTP" 0 "Newest version on the server: 2.10.0 (Brelvantor_V_2_10_0_0.exe, 4321 bytes)"
cli update check --json
expect "plain FTP, JSON" 0 $'{\n  "version": "2.10.0",\n  "file": "Brelvantor_V_2_10_0_0.exe",\n  "size": 4321\n}'

BRELVANTOR_UPDATE_SERVER="ftp://$user:wrong@127.0.0.1:$port/" cli update check
expect "wrong password" 15 ""
[[ "$err" == *"(error 67)"* ]] || fail "wrong password: the reason is missing: $err"
[[ "$err" != *wrong* ]] || fail "wrong password: the password shows: $err"

# The download lands in a folder given as a Windows path, checked against its
# .sha256 file, byte for byte.
mkdir "$work/out-dir"
cli update download -o "Z:${work//\//\\}\\out-dir"
[ "$code" = 0 ] || fail "download: exit $code: $err"
cmp -s "$folder/Brelvantor_V_2_10_0_0.exe" "$work/out-dir/Brelvantor_V_2_10_0_0.exe" ||
  fail "download: the file is not the server's"
[ "$(ls -A "$work/out-dir")" = Brelvantor_V_2_10_0_0.exe ] || fail "download: left behind: $(ls -A "$work/out-dir")"

# FTPS against a certificate of our own. The server is named by its host name:
# with an authority file libcurl checks the name itself, and the one Debian
# ships matches host names only, not addresses. A certificate of another
# authority is refused before the login; with the server's own authority the
# login goes through TLS and the folder is entered. (The test server's
# protected data connections fail against libcurl, as on Linux, so the listing
# is covered over plain FTP above. Without an authority file Schannel checks
# against the Windows store, which Wine's Schannel does not do.)
for who in server other; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$work/$who-key.pem" -out "$work/$who.pem" 2>/dev/null
done
cat "$work/server-key.pem" "$work/server.pem" >"$work/server-both.pem"
# The authority file under a name with an umlaut: its path reaches libcurl as UTF-8.
cp "$work/server.pem" "$work/Prüfstelle.pem"
for tls in implicit:ftps explicit:ftpes; do
  scheme="${tls#*:}"
  start_server --tls "${tls%%:*}" --cert "$work/server-both.pem"
  export BRELVANTOR_UPDATE_SERVER="$scheme://$user:$password@localhost:$port/"
  BRELVANTOR_UPDATE_CA_FILE="Z:${work//\//\\}\\other.pem" cli update check
  [ "$code" = 15 ] || fail "$scheme, another authority: exit $code (expected 15): $out $err"
  [[ "$err" == *"(error 60)"* ]] || fail "$scheme, another authority: not refused for the certificate: $err"
  if grep -q 'USER update' "$work/ftp.log"; then fail "$scheme, another authority: the login went out"; fi
  : >"$work/ftp.log"
  BRELVANTOR_UPDATE_CA_FILE="Z:${work//\//\\}\\Prüfstelle.pem" cli update check
  grep -q '250 "/ZvUpgrade/Brelvantor" is the current directory' "$work/ftp.log" ||
    fail "$scheme with the server's authority: the folder was not entered: $err"
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "update check under Wine: all passed"
