# Shared by the scripts that run Windows programs under Wine beside the Linux
# simulator; sourced after `work` names the script's scratch folder. Sets
# `wine` and `wineserver` and the environment of a Wine prefix in $work/wine.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=d

# wine_start_sim LINK LOG SIM STATE [SIM_OPTIONS...]: the simulator from STATE
# on a pseudo-terminal that the link LINK leads to; its messages in LOG.out and
# LOG.err, its process id in `started_sim`.
wine_start_sim() {
  local link="$1" log="$2" sim="$3" state="$4"
  shift 4
  rm -f "$link"
  "$sim" --state "$state" --link "$link" "$@" >"$log.out" 2>"$log.err" &
  started_sim=$!
  for _ in $(seq 500); do [ -L "$link" ] && break; sleep 0.02; done
  [ -L "$link" ] || { echo "the simulator did not start" >&2; cat "$log.err" >&2; exit 1; }
}

# wine_stop PID: ends a process this script started (nothing for "").
wine_stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# wine_prefix_with_com1 BASE_PREFIX LINK: the prefix, a copy of the build's
# (or a new one where there is none), with COM1 leading to LINK. Wine gives the
# machine's own serial devices COM numbers too; the scripts' port tables name
# COM1 alone, so nothing else is ever opened.
wine_prefix_with_com1() {
  if [ -f "$1/system.reg" ]; then
    cp -a "$1" "$WINEPREFIX"
  else
    "$wine" wineboot --init >/dev/null 2>&1
  fi
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$2" /f >/dev/null 2>&1
  "$wineserver" -w
}

# wine_keep_server: the prefix's Wine server and its services stay up until
# `"$wineserver" -k`, so that programs run one after another never reach a
# server that is just ending (which makes a program die before it has done
# anything). The services start here, with their output on nothing: they live
# as long as the server, and on a program's captured output they would keep
# its reader waiting.
wine_keep_server() {
  "$wineserver" -p </dev/null >/dev/null 2>&1 || return
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
}
