#!/usr/bin/env bash
# Builds Quorvel and runs it under Wine against the simulated EC, in a Wine
# virtual desktop with a taskbar: on your display, or on an Xvfb of its own.
#
#   scripts/run.sh                        run until the program is ended
#                                         (tray icon menu: 结束程序)
#   scripts/run.sh --machine p50          the registry shows another notebook
#                                         (its identity and DSDT; the T43 by
#                                         default; simctl.sh machine lists them)
#   scripts/run.sh --screenshot out.png [--after SECONDS]
#                                         run headless, open the window from
#                                         the tray, save a picture, stop; fails
#                                         when the window is not in the picture
#   scripts/run.sh --driver pawnio [...]  the same over the simulated PawnIO
#                                         device (a kernel driver in Wine's
#                                         device host) instead of the simulated
#                                         WinIo DLL; --driver winio is the default
#
# While it runs, scripts/simctl.sh steers its simulated EC from another shell.
#
# QUORVEL_RUN_DIR   staging folder (default build/run)
# QUORVEL_RUN_FROM  a built mingw tree to take the programs from, without the
#                   bootstrap and the build (the test of this script)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/xvfb.sh

shot=""
after=20
driver=winio
usage="usage: $0 [--driver winio|pawnio] [--machine NAME] [--screenshot out.png [--after SECONDS]]"
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) shot=$2; shift 2 ;;
    --after) after=$2; shift 2 ;;
    --driver) driver=${2:-}; shift 2 ;;
    --machine) export QUORVEL_MACHINE=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
case "$driver" in winio|pawnio) ;; *) echo "$usage" >&2; exit 2 ;; esac
case "$shot" in ""|/*) ;; *) shot="$root/$shot" ;; esac
say() { echo "run: $*"; }

run=${QUORVEL_RUN_DIR:-$root/build/run}
from=${QUORVEL_RUN_FROM:-}
if [ -z "$from" ]; then
  bash scripts/bootstrap.sh
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target quorvel sim_winio sim_pawnio simctl
  from=$root/build/mingw
fi

state=$run/wine.env
# A state file whose prefix is gone is left from a killed run.
if [ -f "$state" ] && (. "$state" && [ -d "$WINEPREFIX" ]); then
  say "a demo already runs from $run (end it first)"
  exit 1
fi
rm -rf "$run"
mkdir -p "$run"
cp "$from/app/quorvel.exe" "$from/sim/simctl.exe" "$run/"
# Over PawnIO no WinIo.dll lies beside the program: with Driver=auto it takes
# PawnIO, whose device simctl starts, and the simulated EC it serves.
program=(quorvel.exe)
if [ "$driver" = pawnio ]; then
  cp "$from/sim/PawnIO.sys" "$run/"
  program=(simctl.exe pawnio run PawnIO.sys quorvel.exe)
else
  cp "$from/sim/WinIo.dll" "$run/"
fi
cp scripts/demo/quorvel.ini scripts/demo/simec.ini "$run/"
# A notebook with an EC of its own layout gets that EC too (first: the layout
# comes before the fan's start value).
case "${QUORVEL_MACHINE:-}" in
  newer_ec | p50 | l380 | t43_07)
    { echo "machine = $QUORVEL_MACHINE"; cat "$run/simec.ini"; } >"$run/simec.ini.new"
    mv "$run/simec.ini.new" "$run/simec.ini" ;;
esac
cd "$run"

if [ -n "$shot" ] || [ -z "${DISPLAY:-}" ]; then
  xvfb_start 1024x768x24 || exit 1
  [ -n "$shot" ] || say "no display: Quorvel runs unseen on an X server of its own ($DISPLAY)"
fi
export QUORVEL_WINE_LIMIT=0 # the demo runs until it is ended
export QUORVEL_WINE_STATE=$state QUORVEL_WINE_PROGRESS=1
# The staged simctl.exe plants the machine before the program starts.
export QUORVEL_PLANT=$run/simctl.exe
what="WinIo DLL"
[ "$driver" = pawnio ] && what="PawnIO device"
say "starting Wine over the simulated $what (the first run on a machine prepares a prefix: up to a minute)"
started=$SECONDS
"$root/scripts/wine-run.sh" explorer /desktop=Quorvel,1024x768 "${program[@]}" &
wine_pid=$!
stop() {
  kill "$wine_pid" 2>/dev/null || true
  wait "$wine_pid" 2>/dev/null || true
  xvfb_stop
}
trap stop EXIT
trap 'exit 130' INT TERM

# wait_for WHAT SECONDS COMMAND...: polls COMMAND twice a second, says what it
# waits for now and then, and gives up when Wine ended or the time is over.
wait_for() {
  local what=$1 limit=$2 start=$SECONDS next=10
  shift 2
  until "$@"; do
    if ! kill -0 "$wine_pid" 2>/dev/null; then
      say "Wine ended before $what"
      return 1
    fi
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      say "no $what after $limit s"
      return 1
    fi
    if [ $((SECONDS - start)) -ge $next ]; then
      say "waiting for $what ($((SECONDS - start)) s)"
      next=$((next + 10))
    fi
    sleep 0.5
  done
}

# The virtual desktop is one X window; Quorvel's windows are inside it, so
# they are found by their pixels: the tray icon in the taskbar's right end
# (an empty notification area is one or two greys), the window by its
# active caption.
desk=""
find_desktop() {
  desk=$(xdotool search --name '^Quorvel - Wine desktop$' 2>/dev/null | head -n1)
  [ -n "$desk" ]
}
tray_icon_shown() {
  local colours
  colours=$(import -silent -window "$desk" -crop 24x24+1000+744 -format %k info: 2>/dev/null) &&
    [ "${colours:-0}" -gt 8 ]
}
caption_pixels() {
  convert "$1" -crop 1024x740+0+0 +repage -fill black +opaque '#3296FA' \
    -fill white -opaque '#3296FA' -format '%[fx:round(mean*w*h)]' info:
}
window_shown() {
  import -silent -window "$desk" "$run/probe.png" 2>/dev/null &&
    [ "$(caption_pixels "$run/probe.png")" -gt 3000 ]
}
open_window() {
  xdotool mousemove --window "$desk" 1010 755 click --repeat 2 --delay 80 1 >/dev/null 2>&1
  sleep 1
  window_shown
}

wait_for "the Wine prefix" 300 test -f "$state"
wait_for "the Wine desktop" 120 find_desktop
if [ -z "$shot" ]; then
  # On a shared display a covered desktop hides the icon from us: say so
  # and go on.
  if wait_for "Quorvel's tray icon" 120 tray_icon_shown; then
    say "Quorvel runs (tray icon shown after $((SECONDS - started)) s)"
  else
    say "could not see the tray icon; the demo goes on"
  fi
  cat <<EOF
run: double click the tray icon (bottom right of the Wine desktop) to show the
run: window; the icon's menu (right click) ends the program.
run: steer the simulated EC from another shell while this runs:
run:   bash scripts/simctl.sh get            readings, counters, faults
run:   bash scripts/simctl.sh set load 100   any simctl command
run:   bash scripts/simctl.sh scene          the scenes (heat wave, a dead EC, ...)
EOF
  wait "$wine_pid" || true
  exit 0
fi

wait_for "Quorvel's tray icon" 120 tray_icon_shown
say "Quorvel runs (tray icon shown after $((SECONDS - started)) s)"
# Showing a shown window changes nothing, so clicking again is safe.
wait_for "Quorvel's window" 60 open_window
say "window shown; picture in $after s"
sleep "$after"
mkdir -p "$(dirname "$shot")"
import -silent -window "$desk" "$shot"
rm -f "$run/probe.png"
if [ "$(caption_pixels "$shot")" -le 3000 ]; then
  say "the window is not in the picture $shot"
  exit 1
fi
echo "screenshot: $shot"
