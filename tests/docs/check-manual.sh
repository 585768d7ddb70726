#!/usr/bin/env bash
# The manuals as a reader gets them:
# - each PDF exists and has at least 25 pages;
# - its table of contents lists every chapter a user needs, with a page number,
#   and the book ends with an index whose entries carry page numbers;
# - every heading of its Markdown source is in the text (nothing got lost);
# - the worked examples of the averaging modes show the numbers the program
#   computes: the example hammer is downloaded with brelvantor-cli and each
#   example's result line must carry that series' Q, valid count, strength
#   and standard deviation as `show` prints them.
# Usage: check-manual.sh PDF_DIR BIN_DIR MANUAL_DIR STATE
#   PDF_DIR   holds BRELVANTOR_ENU.pdf and BRELVANTOR_DEU.pdf
#   BIN_DIR   holds brelvantor-cli and brelvantor-sim
#   STATE     the simulator state of the worked examples
set -euo pipefail
pdfs=$1
bin=$2
manual=$3
state=$4
fail=0
min_pages=25

# The chapters of each manual, as its table of contents names them.
en_chapters=("Installation and requirements" "Connecting the hammer" "The first download, step by step"
  "The Series tab" "The Summary tab" "Averaging modes and their rules" "Conversion curves, units and factors"
  "Custom curves, slots and statistics" "Printing, reports and exports" "The command-line program" "Settings"
  "Updates and firmware" "Older projects and file compatibility" "Troubleshooting" "Glossary" "Index")
de_chapters=("Installation und Voraussetzungen" "Den Hammer anschließen" "Die erste Übertragung Schritt für Schritt"
  "Die Registerkarte Messreihen" "Die Registerkarte Zusammenfassung" "Mittelungsarten und ihre Regeln"
  "Umrechnungskurven, Einheiten und Faktoren" "Eigene Kurven, Kurvenplätze und Statistik"
  "Drucken, Berichte und Exporte" "Das Kommandozeilenprogramm" "Einstellungen" "Aktualisierungen und Firmware"
  "Ältere Projekte und Dateiverträglichkeit" "Fehlerbehebung" "Glossar" "Stichwortverzeichnis")

work=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program's own numbers for the worked examples: the simulated hammer
# holding them is downloaded as a user would, then shown.
export BRELVANTOR_SETTINGS=$work/settings BRELVANTOR_CURVES=$work/curves
coproc SIM { exec "$bin/brelvantor-sim" --state "$state" 2>"$work/sim.log"; }
sim_pid=$SIM_PID
read -r tty <&"${SIM[0]}"
BRELVANTOR_PORTS="1=$tty" "$bin/brelvantor-cli" download --port 1 -o "$work/examples.zvh" >/dev/null 2>"$work/download.log" ||
  { echo "FAIL: the worked examples could not be downloaded"; cat "$work/download.log"; exit 1; }
"$bin/brelvantor-cli" export "$work/examples.zvh" --format json -o "$work/examples.json"
"$bin/brelvantor-cli" show "$work/examples.zvh" >"$work/examples.txt"
# One line per series: "Q=45.0 9/10 45.0 N/mm² 5.0 N/mm²" from the JSON (Q) and
# the table as `show` prints it (the other three, as the user sees them).
mapfile -t expected < <(python3 - "$work/examples.json" "$work/examples.txt" <<'PY'
import json, re, sys
series = json.load(open(sys.argv[1], encoding="utf-8"))
rows = [re.split(r"\s{2,}", l.strip()) for l in open(sys.argv[2], encoding="utf-8")]
header = rows[0]
for s, row in zip(series, rows[1:]):
    # A row has no name column when the name is empty; align from the right.
    cells = dict(zip(reversed(header), reversed(row)))
    print("\t".join(["Q = %.1f" % s["statistics"]["meanQ"], cells["Valid/Total"], cells["Mean value"], "s = " + cells["Std dev."]]))
PY
)
if [ "${#expected[@]}" -ne 3 ]; then echo "FAIL: expected 3 worked examples, the CLI gave ${#expected[@]}"; exit 1; fi

for entry in en:BRELVANTOR_ENU.pdf:Result de:BRELVANTOR_DEU.pdf:Ergebnis; do
  IFS=: read -r language name result <<<"$entry"
  source=$manual/$language.md
  pdf=$pdfs/$name
  if [ ! -s "$pdf" ]; then echo "FAIL: $pdf missing"; fail=1; continue; fi
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  # pandoc sets typographic quotes; the source has plain ones.
  text=$(pdftotext -layout "$pdf" - | tr -s ' ' | sed "s/’/'/g; s/[“”]/\"/g")
  echo "$name: $pages pages, $(wc -c <"$pdf") bytes"
  if [ "${pages:-0}" -lt "$min_pages" ]; then echo "FAIL: $name has ${pages:-no} pages, fewer than $min_pages"; fail=1; fi

  # The table of contents: the pages before the first chapter.
  toc=$(pdftotext -layout -f 2 -l 4 "$pdf" - | tr -s ' ')
  declare -n chapters=${language}_chapters
  for chapter in "${chapters[@]}"; do
    if ! grep -qE -- "$(sed 's/[.[\*^$()+?{|]/\\&/g' <<<"$chapter") ?\.+ ?[0-9]+$" <<<"$toc"; then
      echo "FAIL: $name: the contents do not list \"$chapter\" with its page"
      fail=1
    fi
  done
  # The index: the last page(s) after its title, entries ending in page numbers.
  index=$(pdftotext -layout -f $((pages - 1)) -l "$pages" "$pdf" - | tr -s ' ')
  entries=$(grep -cE '[[:alpha:]] [0-9]+(, [0-9]+)*$' <<<"$index" || true)
  if [ "${entries:-0}" -lt 20 ]; then echo "FAIL: $name: the index has ${entries:-no} entries with pages"; fail=1; fi

  while IFS= read -r heading; do
    if ! grep -qF -- "$heading" <<<"$text"; then
      echo "FAIL: $name lacks the heading \"$heading\""
      fail=1
    fi
  done < <(sed -n 's/^#\{1,2\} \(.*\)/\1/p' "$source" | sed 's/ {#[^}]*}$//')

  # The worked examples, in the order of the series.
  mapfile -t lines < <(pdftotext "$pdf" - | grep "^$result: ")
  if [ "${#lines[@]}" -ne 3 ]; then
    echo "FAIL: $name has ${#lines[@]} worked-example results, not 3"
    fail=1
    continue
  fi
  for i in 0 1 2; do
    IFS=$'\t' read -r -a want <<<"${expected[$i]}"
    for piece in "${want[@]}"; do
      if [[ "${lines[$i]}" != *"$piece"* ]]; then
        echo "FAIL: $name, worked example $((i + 1)): \"${lines[$i]}\" lacks \"$piece\" (the program computes it)"
        fail=1
      fi
    done
  done
done
exit $fail
