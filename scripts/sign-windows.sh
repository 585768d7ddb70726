#!/usr/bin/env bash
# Signs Windows programs, DLLs and installers in place with an Authenticode
# signature (Debian osslsigncode). Usage: scripts/sign-windows.sh FILE...
#
# The certificate comes from the environment (the installer target sets it from
# the CMake cache variables of the same names):
#   BRELVANTOR_SIGN_CERT           the code-signing certificate (PEM or DER, with
#                                  its chain), or a PKCS#12 file (.pfx, .p12)
#                                  holding certificate and key
#   BRELVANTOR_SIGN_KEY            its private key (not with PKCS#12)
#   BRELVANTOR_SIGN_PASSWORD_FILE  a file holding the key's password, if it has one
#   BRELVANTOR_SIGN_TIMESTAMP_URL  a time-stamping server (RFC 3161), if any: a
#                                  time-stamped signature stays valid after the
#                                  certificate has expired
# Without a certificate nothing is signed and the script says so; a certificate
# that is configured but cannot be used is an error, never a silent skip.
set -euo pipefail

cert="${BRELVANTOR_SIGN_CERT:-}"
key="${BRELVANTOR_SIGN_KEY:-}"
password_file="${BRELVANTOR_SIGN_PASSWORD_FILE:-}"
timestamp_url="${BRELVANTOR_SIGN_TIMESTAMP_URL:-}"

if [ -z "$cert" ]; then
  echo "sign-windows: not signed, no certificate configured (BRELVANTOR_SIGN_CERT): $*" >&2
  exit 0
fi
fail() { echo "sign-windows: $*" >&2; exit 1; }
[ -r "$cert" ] || fail "the certificate $cert cannot be read"
command -v osslsigncode >/dev/null || fail "osslsigncode is missing (scripts/install-deps.sh installs it)"

credentials=()
case "${cert,,}" in
  *.pfx | *.p12) credentials=(-pkcs12 "$cert") ;;
  *)
    [ -n "$key" ] || fail "BRELVANTOR_SIGN_KEY is not set (the key of $cert)"
    [ -r "$key" ] || fail "the key $key cannot be read"
    credentials=(-certs "$cert" -key "$key")
    ;;
esac
if [ -n "$password_file" ]; then
  [ -r "$password_file" ] || fail "the password file $password_file cannot be read"
  credentials+=(-readpass "$password_file")
fi
timestamp=()
[ -z "$timestamp_url" ] || timestamp=(-t "$timestamp_url")

for file in "$@"; do
  # Written beside the file and renamed over it, so that a failed signing never
  # leaves half a program behind.
  signed="$file.signed"
  rm -f "$signed"
  if ! osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 -n "Brelvantor" \
    -i "https://www.tolvex.example/" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    fail "signing $file failed"
  fi
  rm -f "$signed.log"
  mv -f "$signed" "$file"
  echo "sign-windows: signed $file" >&2
done
