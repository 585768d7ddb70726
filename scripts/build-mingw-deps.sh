#!/usr/bin/env bash
# Builds the libraries the Windows build needs and Debian does not ship for
# mingw-w64, from Debian's own sources, into a cache outside the checkout:
#   ${BRELVANTOR_MINGW_CACHE:-~/.cache/brelvantor-mingw}/<name>-<version>
# A library whose folder is there is not built again, so a second run costs
# next to nothing. Usage:
#   scripts/build-mingw-deps.sh               build what is missing
#   scripts/build-mingw-deps.sh --prefixes    the same, then print the prefixes
#                                             (one a line) for CMake
# Adding a library: a function <name>_version printing the version (it names the
# cache folder), a function <name>_build SRC PREFIX, and its name in `libraries`.
# When a recipe changes, raise its <name>_recipe, so that the cache folders the
# old one filled are left alone.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${BRELVANTOR_MINGW_CACHE:-$HOME/.cache/brelvantor-mingw}"
toolchain="$root/cmake/toolchain-mingw64.cmake"
jobs="${BRELVANTOR_MINGW_JOBS:-$(nproc)}"

libraries=(googletest curl libsodium)

log() { echo "build-mingw-deps: $*" >&2; }

# The version `apt-get source NAME` fetches: the one of its .dsc file.
source_version() {
  local dsc
  dsc="$(apt-get source --print-uris -qq "$1" 2>/dev/null | awk '{print $2}' | grep '\.dsc$' | head -n1)" || true
  if [ -z "$dsc" ]; then
    log "no source package $1: run scripts/install-deps.sh (it adds the deb-src entries)"
    return 1
  fi
  dsc="${dsc%.dsc}"
  echo "${dsc#*_}"
}

# Fetches and unpacks Debian's source package NAME (with Debian's patches
# applied) into the current folder and prints the folder it made.
fetch_source() {
  apt-get source -qq "$1" >&2
  find . -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1
}

cmake_cross() {  # SRC BUILD PREFIX [cmake options...]
  local src="$1" build="$2" prefix="$3"
  shift 3
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
}

# GoogleTest and GoogleMock, from the sources Debian installs for this purpose.
googletest_recipe=1
googletest_version() { dpkg-query -W -f='${Version}' googletest; }
googletest_build() {  # SRC PREFIX
  cmake_cross /usr/src/googletest "$1/build" "$2" -Dgtest_force_shared_crt=OFF
}

# libcurl with Schannel (the system's TLS and certificate store): FTP, FTPS and
# HTTP(S) (Debian's FTP code calls into the HTTP code, and an update server may
# be a web server), a static library, with the wide Windows calls so that file
# names (the authority file) are taken as UTF-8.
curl_recipe=2
curl_version() { source_version curl; }
curl_build() {  # SRC PREFIX
  local src
  src="$(cd "$1" && fetch_source curl)"
  local off=()
  for p in ALTSVC DICT FILE GOPHER HSTS IMAP LDAP LDAPS MQTT POP3 RTSP SMB SMTP TELNET TFTP; do
    off+=("-DCURL_DISABLE_$p=ON")
  done
  cmake_cross "$1/$src" "$1/build" "$2" "${off[@]}" \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_LTO=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_USE_GSSAPI=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DENABLE_UNIX_SOCKETS=OFF \
    -DENABLE_UNICODE=ON
}

# libsodium for the update signatures: a static library, built with the
# source's own autotools for the mingw host (the source package carries no
# generated configure script; autoreconf makes it, as Debian's build does).
libsodium_recipe=1
libsodium_version() { source_version libsodium; }
libsodium_build() {  # SRC PREFIX
  local src
  src="$(cd "$1" && fetch_source libsodium)"
  (cd "$1/$src" && autoreconf -fi >&2 &&
    ./configure --host=x86_64-w64-mingw32 --prefix="$2" --disable-shared --enable-static \
      --disable-dependency-tracking >&2 &&
    make -j "$jobs" >&2 && make install >&2)
}

mkdir -p "$cache"
# One build at a time, also across checkouts that share the cache.
exec 9>"$cache/.lock"
flock 9

prefixes=()
for lib in "${libraries[@]}"; do
  version="$("${lib}_version")"
  recipe_var="${lib}_recipe"
  prefix="$cache/$lib-$version-r${!recipe_var:-1}"
  if [ ! -f "$prefix/.complete" ]; then
    log "building $lib $version for x86_64-w64-mingw32 into $prefix"
    started=$SECONDS
    scratch="$(mktemp -d "$cache/.build-$lib.XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
    rm -rf "$prefix"
    (cd "$scratch" && "${lib}_build" "$scratch" "$prefix")
    rm -rf "$scratch"
    trap - EXIT
    touch "$prefix/.complete"
    log "$lib done in $((SECONDS - started)) s"
  fi
  prefixes+=("$prefix")
done

if [ "${1:-}" = "--prefixes" ]; then
  printf '%s\n' "${prefixes[@]}"
fi
