#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error or warning may be
# left), checks the hardening of its programs and its man pages against their
# --help, and tries it the way a user would: in a fresh Debian root (made with
# mmdebstrap, packages from the Debian mirror through apt), `apt-get install`
# it, which pulls in exactly what its Depends name, start both programs, and
# remove it again, checking that nothing of it stays.
#
# The minimal root is bootstrapped once and kept as a tarball in
# ${XDG_CACHE_HOME:-~/.cache}/brelvantor/; every run unpacks a new copy.
# Needs root (chroot, mounts), mmdebstrap and the network to the Debian mirror.
# Usage: scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
suite=${BRELVANTOR_CHECK_SUITE:-bookworm}

if [ "$(id -u)" -ne 0 ]; then echo "check-package: needs root (chroot)" >&2; exit 2; fi
command -v mmdebstrap >/dev/null || { echo "check-package: needs mmdebstrap (apt-get install mmdebstrap)" >&2; exit 2; }

command -v lintian >/dev/null || { echo "check-package: needs lintian (scripts/install-deps.sh)" >&2; exit 2; }

deb=${1:-$(scripts/package.sh | tail -1)}
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Package Version Depends

echo "--- lintian"
# Errors and warnings fail; overrides, each with its reason, are in dist/debian/lintian-overrides.
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no errors or warnings"

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/brelvantor-deb-XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "--- hardening"
if command -v hardening-check >/dev/null; then
  # Control-flow protection cannot be had on Debian 12 (see BRELVANTOR_HARDENING
  # in CMakeLists.txt), so it is not asked for.
  hardening-check --nocfprotection "$unpacked"/usr/bin/*
else
  echo "note: hardening-check (devscripts) not installed, skipped"
fi
echo "--- man pages"
python3 tests/install/check-man.py "$unpacked/usr/bin" "$unpacked/usr/share/man/man1" "$PWD"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/brelvantor
base=$cache/$suite-apt.tar
if [ ! -s "$base" ]; then
  mkdir -p "$cache"
  echo "bootstrapping a minimal $suite root (once) ..."
  mmdebstrap --quiet --variant=apt --mode=root --format=tar "$suite" "$base.part" http://deb.debian.org/debian
  mv "$base.part" "$base"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/brelvantor-root-XXXXXX")
cleanup() {
  for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap 'cleanup; rm -rf "$unpacked"' EXIT
tar -xf "$base" -C "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }

echo "--- install"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$root/tmp/install.log" ||
  { cat "$root/tmp/install.log"; exit 1; }
in_root dpkg -L brelvantor | grep -E '^/usr/(bin|share/(brelvantor|applications|man/man1))/.' | sort

echo "--- run"
in_root brelvantor-cli --version
in_root brelvantor --version
in_root brelvantor-sim --state new-format-L --print-size
in_root sh -c 'cd /tmp && QT_QPA_PLATFORM=offscreen brelvantor --screenshot /tmp/shot.png' 2>&1 | grep -v '^QStandardPaths' || true
test -s "$root/tmp/shot.png" || { echo "FAIL: brelvantor --screenshot made no picture"; exit 1; }
echo "screenshot: $(du -k "$root/tmp/shot.png" | cut -f1) KiB"

echo "--- manuals"
# The manuals as installed: pages, contents, index, and the worked examples
# against the numbers the programs of the same build compute.
bash tests/docs/check-manual.sh "$root/usr/share/brelvantor" "${BRELVANTOR_CHECK_BIN:-build/release/bin}" \
  docs/manual sim/states/worked-examples.json

echo "--- remove"
files=$(in_root dpkg -L brelvantor | while read -r f; do [ -f "$root$f" ] && echo "$f"; done)
in_root apt-get purge -y -qq brelvantor >/dev/null
left=$(for f in $files; do [ -e "$root$f" ] && echo "$f"; done || true)
if [ -n "$left" ] || [ -e "$root/usr/share/brelvantor" ]; then
  echo "FAIL: left behind after removal:"; echo "$left"; exit 1
fi
echo "removed cleanly ($(wc -w <<<"$files") files)"
echo "check-package: OK ($SECONDS s)"
