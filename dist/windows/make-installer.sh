#!/usr/bin/env bash
# Makes the Windows installer: gathers what it installs into a staging folder
# (the programs, the DLLs they load, the Qt plugins, the language modules and
# manuals), signs the programs and DLLs, packs them with NSIS (installer.nsi)
# and signs the installer. The build's `installer` target runs it; the
# installer test runs it with a certificate of its own.
# Usage: make-installer.sh CONFIG OUT.exe
#   CONFIG  written by dist/windows/CMakeLists.txt (installer.conf): the files
#           and tools of this build
# Signing: scripts/sign-windows.sh with the BRELVANTOR_SIGN_* variables of the
# environment, or else those of CONFIG (the CMake cache variables).
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: make-installer.sh CONFIG OUT.exe" >&2; exit 2; }
config="$1"
out="$2"
# shellcheck source=/dev/null
source "$config"

fail() { echo "make-installer: $*" >&2; exit 1; }

for var in CERT KEY PASSWORD_FILE TIMESTAMP_URL; do
  env_name="BRELVANTOR_SIGN_$var"
  conf_name="sign_${var,,}"
  if [ -z "${!env_name:-}" ] && [ -n "${!conf_name:-}" ]; then export "$env_name=${!conf_name}"; fi
done
sign=(bash "$source_dir/scripts/sign-windows.sh")

work="$out.d"
stage="$work/stage"
rm -rf "$work"
mkdir -p "$stage"

# Files named with a leading "?" are taken when they exist (the manuals, the
# Qt translations, optional plugins); all others must be there.
present() {  # ENTRY -> sets `file`; false for a missing optional file
  file="$1"
  if [[ "$file" == \?* ]]; then
    file="${file#\?}"
    [ -e "$file" ] || return 1
  fi
  [ -e "$file" ] || fail "missing: $file"
}

# A DLL a file loads is one of ours when a folder of the libraries this build
# links holds it (dll_dirs, in order), a system DLL when Windows has it (Wine's
# list of them stands for Windows' own; api-ms-win-* and ext-ms-win-* are API
# sets, which Windows maps onto its own DLLs); anything else would be missing on
# the user's PC.
declare -A staged_dll=()
queue=()
stage_pe() {  # FILE DEST_FOLDER (relative to the stage)
  mkdir -p "$stage/$2"
  local target="$stage/$2/$(basename "$1")"
  cp "$1" "$target"
  chmod 644 "$target"
  # The debug information stays in the build tree.
  "$strip" --strip-unneeded "$target"
  queue+=("$target")
}
find_dll() {  # NAME -> prints the path, or nothing
  local dir
  for dir in "${dll_dirs[@]}"; do
    [ -d "$dir" ] || continue
    find "$dir" -maxdepth 1 -iname "$1" -print -quit
  done | head -n1
}

for program in "${programs[@]}"; do
  present "$program"
  stage_pe "$file" .
done
for plugin in "${plugins[@]}"; do  # [?]FOLDER|FILE
  optional=""
  if [[ "$plugin" == \?* ]]; then optional="?"; plugin="${plugin#\?}"; fi
  folder="${plugin%%|*}"
  present "$optional${plugin#*|}" || continue
  stage_pe "$file" "$folder"
done
while ((${#queue[@]})); do
  pe="${queue[0]}"
  queue=("${queue[@]:1}")
  while read -r dll; do
    lower="${dll,,}"
    [ -z "${staged_dll[$lower]:-}" ] || continue
    found="$(find_dll "$dll")"
    if [ -n "$found" ]; then
      staged_dll[$lower]=1
      stage_pe "$found" .
    elif [[ "$lower" == api-ms-win-* || "$lower" == ext-ms-win-* ]] ||
      [ -n "$(find "$system_dll_dir" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      staged_dll[$lower]=system
    else
      fail "$(basename "$pe") needs $dll, which is neither built here nor part of Windows"
    fi
  done < <("$objdump" -p "$pe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
done
for entry in "${data[@]}"; do
  present "$entry" || continue
  install -m 644 "$file" "$stage/"
done

# What NSIS installs and what the uninstaller removes, from the staging folder:
# the uninstaller takes away exactly these files and then the folders if they
# are empty, never a folder with what else lies in it.
install_nsh="$work/install-files.nsh"
uninstall_nsh="$work/uninstall-files.nsh"
: >"$install_nsh"
: >"$uninstall_nsh"
while IFS= read -r -d '' dir; do
  rel="${dir#"$stage"}"
  win="${rel//\//\\}"
  printf 'SetOutPath "$INSTDIR%s"\n' "$win" >>"$install_nsh"
  while IFS= read -r -d '' f; do
    name="$(basename "$f")"
    [[ "$name" != *[\$\"\`]* ]] || fail "a file name NSIS would misread: $name"
    printf 'File "%s"\n' "$f" >>"$install_nsh"
    printf 'Delete "$INSTDIR%s\\%s"\n' "$win" "$name" >>"$uninstall_nsh"
  done < <(find "$dir" -mindepth 1 -maxdepth 1 -type f -print0 | sort -z)
done < <(find "$stage" -type d -print0 | sort -z)
while IFS= read -r -d '' dir; do
  rel="${dir#"$stage"}"
  printf 'RMDir "$INSTDIR%s"\n' "${rel//\//\\}" >>"$uninstall_nsh"
done < <(find "$stage" -mindepth 1 -type d -print0 | sort -rz)

# Signed before they are packed, so that what the installer puts on the PC is
# signed too.
mapfile -d '' pe_files < <(find "$stage" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
"${sign[@]}" "${pe_files[@]}"

defines=(
  -DVERSION="$version"
  -DOUTFILE="$out.part"
  -DINSTALLER_NAME="$(basename "$out")"
  -DINSTALL_FILES="$install_nsh"
  -DUNINSTALL_FILES="$uninstall_nsh"
  -DICON="$icon"
  -DPANEL="$panel"
)
if ((gui)); then defines+=(-DGUI); fi
# The uninstaller is written by NSIS while it packs; it is signed on its way in.
if [ -n "${BRELVANTOR_SIGN_CERT:-}" ]; then
  defines+=(-DSIGN_SCRIPT="$source_dir/scripts/sign-windows.sh")
fi
rm -f "$out.part"
"$makensis" -V2 -INPUTCHARSET UTF8 "${defines[@]}" "$nsi"
"${sign[@]}" "$out.part"
mv -f "$out.part" "$out"
echo "make-installer: $out ($(stat -c %s "$out") bytes)" >&2
