#!/bin/sh
# Runs a program of the Windows build under Wine: wine-run.sh COMMAND...
# Wine keeps the Unix environment's QT_* variables from Windows programs (they
# are meant for the Linux Qt) and passes WINEQT_* on as QT_* instead; so a
# test's QT_QPA_PLATFORM=offscreen reaches the Windows program this way.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  eval "WINE$name=\"\${$name}\""
  export "WINE$name"
done
exec "$@"
