#!/usr/bin/env bash
# Runs one Windows program under 32-bit Wine, the way the tests need it:
# a private throwaway prefix, no Wine chatter, code page 936, and an Xvfb
# of its own when there is no display. Ends everything it started.
#
#   wine-run.sh program.exe [args...]
#
# QUORVEL_WINE_TEMPLATE  prefix that is initialized once and copied for each run
#                        (default: $TMPDIR/quorvel-wine-template-$UID)
# QUORVEL_WINE_KEEP=1    keep the per-run prefix (prints its path)
# QUORVEL_WINE_LIMIT=s   end the run after so many seconds (default 540, below
#                        ctest's own limit, so this script still cleans up;
#                        0 for none)
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: $0 program.exe [args...]" >&2; exit 2; }

tmp=${TMPDIR:-/tmp}
template=${QUORVEL_WINE_TEMPLATE:-$tmp/quorvel-wine-template-$(id -u)}

export WINEDEBUG=-all
export WINEARCH=win32
# No Mono or Gecko installers, no menu entries, and no debugger that would
# wait on a crashed test instead of letting it fail.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export TZ=${TZ:-UTC}

# Initializing a prefix takes seconds; copying one takes about one. The lock
# lets parallel test runs share the first initialization.
init_template() {
  exec 9>"$template.lock"
  flock 9
  if [ ! -f "$template/.ready-2" ]; then
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
    # Windows the X server's window manager does not manage: without a
    # manager on Xvfb, every hide or destroy of a shown window would wait
    # two seconds for one.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\X11 Driver' \
      /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX="$template" wineserver -w
    touch "$template/.ready-2"
  fi
  flock -u 9
  exec 9>&-
}
init_template

prefix=$(mktemp -d "$tmp/quorvel-wine-XXXXXX")
cp -a "$template/." "$prefix/"
export WINEPREFIX=$prefix

xvfb_pid=""
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ "${QUORVEL_WINE_KEEP:-0}" = 1 ]; then
    echo "wine-run: prefix kept at $prefix" >&2
  else
    rm -rf "$prefix"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  fdfile=$(mktemp "$tmp/quorvel-xvfb-XXXXXX")
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fdfile" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  disp=$(head -n1 "$fdfile")
  rm -f "$fdfile"
  [ -n "$disp" ] || { echo "wine-run: Xvfb did not start" >&2; exit 125; }
  export DISPLAY=":$disp"
fi

# In the background and waited for, so that a TERM ends the run at once
# (the cleanup then stops every Wine process of the prefix).
timeout "${QUORVEL_WINE_LIMIT:-540}" wine "$@" &
wait $!
rc=$?
[ $rc -eq 124 ] && echo "wine-run: stopped after ${QUORVEL_WINE_LIMIT:-540} s" >&2
exit $rc
