#!/usr/bin/env bash
# Builds the libraries the Windows build needs and Debian does not ship for
# mingw-w64, from Debian's own sources, into a cache outside the checkout:
#   ${BRELVANTOR_MINGW_CACHE:-~/.cache/brelvantor-mingw}/<name>-<version>
# A library whose folder is there is not built again, so a second run costs
# next to nothing. Usage:
#   scripts/build-mingw-deps.sh               build what is missing
#   scripts/build-mingw-deps.sh --prefixes    the same, then print the prefixes
#                                             (one a line) for CMake
#   scripts/build-mingw-deps.sh LIB...        only these (names as in `libraries`)
# Adding a library: a function <id>_version printing the version (it names the
# cache folder), a function <id>_build SRC PREFIX, and its name in `libraries`
# (<id> is the name with "_" for "-"; a shell function name takes no ".", so
# a source package such as libusb-1.0 goes by a plainer name, here libusb).
# When a recipe changes, raise its <name>_recipe, so that the cache folders the
# old one filled are left alone.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${BRELVANTOR_MINGW_CACHE:-$HOME/.cache/brelvantor-mingw}"
toolchain="$root/cmake/toolchain-mingw64.cmake"
jobs="${BRELVANTOR_MINGW_JOBS:-$(nproc)}"

libraries=(googletest curl libsodium libusb qt6-base)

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
  # With ccache a build that failed half-way (or a raised recipe) compiles
  # again only what changed; the scratch folder's name is left out of the hashes.
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$(dirname "$build")" CCACHE_NOHASHDIR=1
  fi
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev "${launcher[@]}" \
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

# libusb-1.0 for the bulk-pipe USB stream: a static library with its Windows
# back ends, built with the release's own configure script for the mingw host,
# without examples and tests. It loads WinUSB, SetupAPI and the like itself at
# run time, so a program needs no further library to link it (its .pc file
# names none). Dependency tracking stays on: the rule for its version
# resource writes into the tracking folder.
libusb_recipe=1
libusb_version() { source_version libusb-1.0; }
libusb_build() {  # SRC PREFIX
  local src
  src="$(cd "$1" && fetch_source libusb-1.0)"
  (cd "$1/$src" && { [ -x configure ] || autoreconf -fi >&2; } &&
    ./configure --host=x86_64-w64-mingw32 --prefix="$2" --disable-shared --enable-static \
      --disable-examples-build --disable-tests-build >&2 &&
    make -j "$jobs" >&2 && make install >&2)
}

# Qt for the desktop program: the version of the host tools Debian installs
# (moc, rcc and uic run from /usr), shared libraries as Qt's deployment expects,
# only the modules and plugins the program uses (Core, Gui, Widgets,
# PrintSupport, Test; the windows and offscreen platforms). The libraries carry
# the compiler's runtime inside them (-static); the plugins, linked as modules,
# load it from libstdc++-6.dll and the like, which the build copies beside the
# programs (gui/CMakeLists.txt).
# Tablet events stay out: Debian's source lacks the Wintab header they need
# (removed for its licence). qt6-svg: its source package cannot be had from
# the Debian mirror here, so the Windows build draws its pictures from PNGs
# made from the SVGs at build time.
qt6_base_recipe=1
qt6_base_version() { source_version qt6-base; }
qt6_base_build() {  # SRC PREFIX
  local src
  src="$(cd "$1" && fetch_source qt6-base)"
  local off=()
  for f in sql network dbus vulkan concurrent xml sql_sqlite printpreviewwidget \
           accessibility_atspi_bridge imageformatplugin glib icu fontconfig harfbuzz tabletevent; do
    off+=("-DFEATURE_$f=OFF")
  done
  # No OpenGL at all ("dynamic" OpenGL, Windows' default, would stay on with
  # the feature alone off, and the windows platform does not build that way).
  cmake_cross "$1/$src" "$1/build" "$2" "${off[@]}" -DINPUT_opengl=no -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_directwrite=ON \
    -DCMAKE_SHARED_LINKER_FLAGS=-static -DCMAKE_EXE_LINKER_FLAGS=-static
}

print_prefixes=0
if [ "${1:-}" = "--prefixes" ]; then
  print_prefixes=1
  shift
fi
(($#)) && libraries=("$@")

mkdir -p "$cache"
prefixes=()
for lib in "${libraries[@]}"; do
  id="${lib//-/_}"
  version="$("${id}_version")"
  recipe_var="${id}_recipe"
  prefix="$cache/$lib-$version-r${!recipe_var:-1}"
  # One build of a library at a time, also across checkouts that share the
  # cache; a second one waits and then finds it done.
  exec 9>"$cache/.lock-$lib"
  flock 9
  if [ ! -f "$prefix/.complete" ]; then
    log "building $lib $version for x86_64-w64-mingw32 into $prefix"
    started=$SECONDS
    scratch="$(mktemp -d "$cache/.build-$lib.XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
    rm -rf "$prefix"
    (cd "$scratch" && "${id}_build" "$scratch" "$prefix")
    rm -rf "$scratch"
    trap - EXIT
    touch "$prefix/.complete"
    log "$lib done in $((SECONDS - started)) s"
  fi
  exec 9>&-
  prefixes+=("$prefix")
done

if ((print_prefixes)); then
  printf '%s\n' "${prefixes[@]}"
fi
