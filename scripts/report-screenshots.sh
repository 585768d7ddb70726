#!/usr/bin/env bash
# Remakes docs/screenshots/report-en-N.png and report-de-N.png: the test report of
# a project of 12 series, printed to PDF in English and in German, one picture a page.
# Usage: scripts/report-screenshots.sh [BUILD_DIR [OUT_DIR [DPI]]]
#        (default build/debug, docs/screenshots, 60 dots per inch)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug}
bin=$build/bin
out=${2:-$root/docs/screenshots}
dpi=${3:-60}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen BRELVANTOR_CURVES=$work/curves

"$bin/gui_make_project" "$work/bridge.zvh" 12
# A lab's logo: any picture file will do.
cat >"$work/lab.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="240" height="90" viewBox="0 0 240 90">
  <rect x="2" y="2" width="86" height="86" rx="12" fill="#1f4e79"/>
  <text x="45" y="60" font-family="sans-serif" font-size="40" font-weight="bold" fill="#fff" text-anchor="middle">TN</text>
  <text x="100" y="40" font-family="sans-serif" font-size="22" fill="#1f4e79">Testlab</text>
  <text x="100" y="70" font-family="sans-serif" font-size="22" fill="#1f4e79">North</text>
</svg>
SVG
for lang in en de; do
  settings=$work/$lang.settings
  module=""
  format=000
  # The job as a lab of that language writes it.
  lab_name="Testlab North AG" lab_address="Quay 7\\n8001 Zurich"
  client="City of Bulach, civil engineering" site="Glatt bridge" element="Pier 3, north face"
  remark="Surface ground before testing.\\nTemperature 8 °C."
  if [ "$lang" = de ]; then
    module=$bin/Brelvantor_DEU.lng format=303
    lab_name="Prüflabor Nord AG" lab_address="Kai 7\\n8001 Zürich"
    client="Stadt Bulach, Tiefbauamt" site="Glattbrücke" element="Pfeiler 3, Nordseite"
    remark="Oberfläche vor der Prüfung geschliffen.\\nTemperatur 8 °C."
  fi
  cat >"$settings" <<SETTINGS
Brelvantor settings 1
[Software]
[Software\\Tolvex]
[Software\\Tolvex\\Brelvantor]
[Software\\Tolvex\\Brelvantor\\Settings]
"LanguageFile"=sz:"$module"
"DTFormat"=dword:00000$format
"LabName"=sz:"$lab_name"
"LabAddress"=sz:"$lab_address"
"LabLogo"=sz:"$work/lab.svg"
SETTINGS
  export BRELVANTOR_SETTINGS=$settings
  "$bin/brelvantor-cli" info "$work/bridge.zvh" --set client="$client" --set site="$site" \
    --set element="$element" --set standard="EN 12504-2" --set operator="Anna Muster" \
    --set hammer="TB-L-20417" --set check-date="2026-11-30" --set check-value="80.5 Q" \
    --set remark="$remark" >"$work/info-$lang.txt"
  "$bin/brelvantor" --print-pdf "$work/report-$lang.pdf" --report "$work/bridge.zvh"
  rm -f "$out"/report-"$lang"-*.png
  pdftoppm -r "$dpi" -png "$work/report-$lang.pdf" "$work/report-$lang"
  for page in "$work"/report-"$lang"-*.png; do
    n=$(basename "$page" .png); n=${n##*-}; n=$((10#$n))
    cp "$page" "$out/report-$lang-$n.png"
  done
done
ls "$out"/report-*.png
