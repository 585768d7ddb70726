#!/usr/bin/env bash
# Takes every picture of the manuals with the program itself: the screenshot
# tour (the wizard against a simulated hammer, the download, the main window,
# the dialogs, in English and German), the Series tab's pictures and the pages
# of a test report. Usage: make-pictures.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
log=$out/pictures.log
"$build/bin/gui_screenshot_tour" "$out" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
"$build/bin/series_screenshots" "$out" >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
"$here/../../scripts/report-screenshots.sh" "$build" "$out" 100 >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
# The pictures of the program on Windows are taken under Wine by
# scripts/windows-screenshots.sh (it needs the Windows build) and kept in the
# repository; the manuals show them as they are.
cp "$here/../screenshots/windows-series-open.png" "$here/../screenshots/windows-series-open-de.png" "$out/"
