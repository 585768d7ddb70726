#!/bin/sh
# Runs a program of the Windows build under Wine: wine-run.sh FONT_DIR COMMAND...
# Wine keeps the Unix environment's QT_* variables from Windows programs (they
# are meant for the Linux Qt) and passes WINEQT_* on as QT_* instead; so a
# test's QT_QPA_PLATFORM=offscreen reaches the Windows program this way.
# Qt's offscreen platform on Windows draws with the font files of one folder,
# not the system's, and Wine has none: without FONT_DIR every letter would be
# an empty box of one width.
fonts="$1"
shift
if [ "${QT_QPA_PLATFORM:-}" = offscreen ] && [ -z "${QT_QPA_FONTDIR:-}" ]; then
  QT_QPA_FONTDIR="Z:$fonts"
  export QT_QPA_FONTDIR
fi
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  eval "WINE$name=\"\${$name}\""
  export "WINE$name"
done
exec "$@"
