#!/usr/bin/env bash
# Records a log of the demo and charts it: Quorvel runs headless under Wine
# against the simulated EC with a reading every second, for SECONDS (400 by
# default: two heat waves of the demo's scene), then logchart draws the log.
#
#   scripts/demo-log.sh [SECONDS] [chart.svg]     default docs/demo-log.svg
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-400}
chart=${2:-docs/demo-log.svg}
case "$chart" in /*) ;; *) chart="$root/$chart" ;; esac

bash scripts/bootstrap.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target quorvel sim_winio simctl logchart

run=build/demo-log
rm -rf "$run"
mkdir -p "$run"
cp build/mingw/app/quorvel.exe build/mingw/sim/WinIo.dll build/mingw/tools/logchart/logchart.exe "$run/"
sed 's/^cycle=.*/cycle=1/' scripts/demo/quorvel.ini >"$run/quorvel.ini"
cp scripts/demo/simec.ini "$run/"
cd "$run"
echo "recording the demo's log for $seconds s ..."
# The registry shows the T43, planted by the build's simctl.
export QUORVEL_PLANT=$root/build/mingw/sim/simctl.exe
QUORVEL_WINE_LIMIT=$seconds "$root/scripts/wine-run.sh" quorvel.exe || true
"$root/scripts/wine-run.sh" logchart.exe -o demo-log.svg quorvel.log
mkdir -p "$(dirname "$chart")"
cp demo-log.svg "$chart"
echo "log: $root/$run/quorvel.log"
echo "chart: $chart"
