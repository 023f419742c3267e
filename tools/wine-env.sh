# Sourced by the project's scripts: a Wine prefix of the project's own, made
# fresh by 64-bit Wine (a prefix first made by 32-bit-only Wine cannot run
# 64-bit programs), and one wineserver kept alive for the whole run.
export WINEPREFIX="${FICTIF_WINEPREFIX:-$PWD/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

fictif_wine_start() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    echo "making the Wine prefix $WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  fi
  # A server already running (wineboot --init starts one that exits with
  # its last client) would keep --persistent from taking effect, and a
  # client arriving as it exits is refused: end it, then start ours.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver --persistent >/dev/null 2>&1 || true
  # Start Wine's background services now, detached from our output: a
  # service started by a test would inherit the test's output pipes and
  # keep ctest waiting for them to close.
  /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
}

fictif_wine_stop() {
  wineserver --kill >/dev/null 2>&1 || true
}
