#!/usr/bin/env bash
# Builds Quorvel and runs it under Wine against the simulated EC, in a Wine
# virtual desktop with a taskbar: on your display, or on an Xvfb of its own.
#
#   scripts/run.sh                        run until the program is ended
#                                         (tray icon menu: 结束程序)
#   scripts/run.sh --screenshot out.png [--after SECONDS]
#                                         run headless, open the window from
#                                         the tray, save a picture, stop
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

shot=""
after=40
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) shot=$2; shift 2 ;;
    --after) after=$2; shift 2 ;;
    *) echo "usage: $0 [--screenshot out.png [--after SECONDS]]" >&2; exit 2 ;;
  esac
done
case "$shot" in ""|/*) ;; *) shot="$root/$shot" ;; esac

bash scripts/bootstrap.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target quorvel sim_winio simctl

run=build/run
rm -rf "$run"
mkdir -p "$run"
cp build/mingw/app/quorvel.exe build/mingw/sim/WinIo.dll build/mingw/sim/simctl.exe "$run/"
cp scripts/demo/quorvel.ini scripts/demo/simec.ini "$run/"
cd "$run"

desktop="explorer /desktop=Quorvel,1024x768"
export QUORVEL_WINE_LIMIT=0  # the demo runs until it is ended
if [ -z "$shot" ]; then
  echo "Quorvel runs in the Wine desktop; the window starts in the tray (double click the icon)."
  echo "Steer the simulated EC from another shell: $root/$run/simctl.exe via wine, e.g. 'set load 100'."
  exec "$root/scripts/wine-run.sh" $desktop quorvel.exe
fi

# Headless picture: our own display, so the runner uses it.
fdfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$fdfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$fdfile")"
rm -f "$fdfile"
"$root/scripts/wine-run.sh" $desktop quorvel.exe &
wine_pid=$!
stop() {
  kill "$wine_pid" 2>/dev/null || true
  wait "$wine_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
# The tray icon sits at the right end of the desktop's taskbar; a double
# click shows the window. Wine may take a while to start, so click again a few
# times: showing a shown window changes nothing.
for _ in 1 2 3 4; do
  sleep 5
  xdotool mousemove 1010 755 click --repeat 2 --delay 80 1 >/dev/null 2>&1 || true
done
sleep "$after"
mkdir -p "$(dirname "$shot")"
import -window root "$shot"
echo "screenshot: $shot"
