#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only those missing, so a
# second run costs a second. Usage: scripts/install-deps.sh [build|test|run]
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev socat locales
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-translations-l10n libgl-dev
  libcurl4-openssl-dev libsodium-dev minisign libusb-1.0-0-dev libeigen3-dev libboost-math-dev python3 python3-pyftpdlib python3-openssl openssl xvfb xauth
  desktop-file-utils appstream shared-mime-info man-db poppler-utils
  pandoc weasyprint fonts-dejavu-core
)
# Peers of the tests only, each test running its own copy in the foreground on a
# free port of 127.0.0.1: vsftpd for the update check, ser2net as a bridge to
# the simulated hammer's line. Their system services are kept down (below).
services=(vsftpd ser2net)
packages+=("${services[@]}")
# The package check (scripts/check-package.sh): lintian, hardening-check from
# devscripts, and mmdebstrap for the fresh Debian root it installs into.
packages+=(lintian devscripts mmdebstrap)
# The Windows build: the mingw-w64 cross compiler (posix threads), its tools,
# Wine to run the Windows tests, and dpkg-dev for `apt-get source` (the
# libraries Debian does not ship for mingw are built from Debian's sources;
# libsodium's needs autoconf, automake and libtool).
packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 dpkg-dev autoconf automake libtool)
# The Windows installer: NSIS packs it, osslsigncode signs the programs and the
# installer, icoutils combines the drawn icons into .ico files; the installer
# test finds the desktop program's window on Xvfb with xwininfo (x11-utils) and
# clicks through the installer's pages with xdotool.
packages+=(nsis osslsigncode icoutils x11-utils xdotool)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Installing vsftpd or ser2net would start it as a system service (an FTP
  # server on port 21; the machine's serial ports on the network); the tests
  # never use those, so they are kept from starting (through a policy-rc.d of
  # our own while none is there) and from starting at boot.
  new_services=()
  for p in "${missing[@]}"; do
    for service in "${services[@]}"; do [ "$p" = "$service" ] && new_services+=("$service"); done
  done
  policy=/usr/sbin/policy-rc.d
  our_policy=0
  if ((${#new_services[@]})) && [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# written by brelvantor scripts/install-deps.sh for the time of an installation\ncase "$1" in %s) exit 101;; esac\nexit 0\n' \
      "$(IFS='|'; echo "${new_services[*]}")" | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    our_policy=1
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  status=0
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if ((our_policy)); then "${sudo_cmd[@]}" rm -f "$policy"; fi
  for service in "${new_services[@]}"; do
    if command -v systemctl >/dev/null 2>&1; then
      "${sudo_cmd[@]}" systemctl disable "$service" >/dev/null 2>&1 || true
      "${sudo_cmd[@]}" systemctl stop "$service" >/dev/null 2>&1 || true
    fi
    "${sudo_cmd[@]}" service "$service" stop >/dev/null 2>&1 || true
  done
  ((status == 0)) || exit "$status"
fi

# Source packages: scripts/build-mingw-deps.sh builds libraries from Debian's
# own sources, so every `deb` entry of this release gets a `deb-src` twin (same
# URIs, suite, components and key) in a file of ours, unless the system already
# has one. A second run changes nothing.
add_deb_src_entries() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || return 0
  local ours=/etc/apt/sources.list.d/brelvantor-deb-src.sources
  local files=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$ours" ] && files+=("$f")
  done
  ((${#files[@]})) || return 0
  # Both formats are read into "type|URI|suite|components|key" records: the
  # one-line form ("deb [signed-by=KEY] URI SUITE COMPONENTS") and deb822 stanzas.
  local records wanted
  records="$(awk '
    function emit(   nt, t, ns, s, i, j) {
      if (enabled != "no") {
        nt = split(types, t, " "); ns = split(suites, s, " ")
        for (i = 1; i <= nt; i++) for (j = 1; j <= ns; j++) print t[i] "|" uris "|" s[j] "|" comps "|" key
      }
      types = uris = suites = comps = key = enabled = ""
    }
    FNR == 1 && stanza { emit(); stanza = 0 }
    FILENAME !~ /\.sources$/ {
      sub(/#.*/, "")
      if ($1 != "deb" && $1 != "deb-src") next
      types = $1; key = ""; i = 2
      if ($2 ~ /^\[/) {
        opts = ""
        for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) break }
        if (match(opts, /signed-by=[^] ]+/)) key = substr(opts, RSTART + 10, RLENGTH - 10)
        i++
      }
      uris = $i; suites = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps ? " " : "") $j
      emit(); next
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { if (stanza) emit(); stanza = 0; next }
    { stanza = 1; field = tolower($1); $1 = ""; value = substr($0, 2) }
    field == "types:" { types = value }
    field == "uris:" { uris = value }
    field == "suites:" { suites = value }
    field == "components:" { comps = value }
    field == "signed-by:" { key = value }
    field == "enabled:" { enabled = tolower(value) }
    END { if (stanza) emit() }' "${files[@]}")"
  wanted="$(printf '%s\n' "$records" | awk -F'|' -v rel="$codename" '
    $1 == "deb-src" { have[$2 "|" $3] = 1 }
    $1 == "deb" && ($3 == rel || index($3, rel "-") == 1) { order[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        split(order[i], r, "|")
        if ((r[2] "|" r[3]) in have || (r[2] "|" r[3]) in done) continue
        done[r[2] "|" r[3]] = 1
        printf "%sTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", (printed++ ? "\n" : ""), r[2], r[3], r[4]
        if (r[5] != "") printf "Signed-By: %s\n", r[5]
      }
    }')"
  local old=""
  [ -f "$ours" ] && old="$(cat "$ours")"
  [ "$old" != "$wanted" ] || return 0
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  if [ -n "$wanted" ]; then
    printf '%s\n' "$wanted" | "${sudo_cmd[@]}" tee "$ours" >/dev/null
  else
    "${sudo_cmd[@]}" rm -f "$ours"
  fi
  echo "Source package entries for $codename updated ($ours); updating the package lists"
  "${sudo_cmd[@]}" apt-get update -qq
}
add_deb_src_entries
# Numbers must keep their full stop under a locale with a decimal comma, and the
# tests need one to show it; a fresh system has none.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
