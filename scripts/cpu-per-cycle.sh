#!/usr/bin/env bash
# CPU time of quorvel.exe per one-second cycle in the demo scene, under Wine,
# against the simulated EC. Runs the built program beside the built WinIo.dll
# with the demo settings and cycle=1, in a private prefix (scripts/wine-run.sh),
# and reads the CPU time of its Wine process and of the prefix's wineserver
# from /proc/<pid>/stat (utime + stime: every thread, ended ones too).
#
#   cpu-per-cycle.sh [--seconds N] [--window W] [--warmup S] [--build DIR]
#
#   --seconds N  measured time (default 60)
#   --warmup S   seconds from the program's start to the first sample
#                (default 15: Wine's start-up of the prefix, the first reading)
#   --window W   seconds per sample (default 10); the kernel counts CPU time
#                in 10 ms ticks, so one sample resolves 10/W ms per cycle
#   --build DIR  the mingw build folder (default build/mingw)
#
# Prints one line per figure, "name samples median p99 max unit":
#   cpu_per_cycle_quorvel     6 0.50 1.00 1.00 ms
#   cpu_per_cycle_wineserver  6 0.20 0.30 0.30 ms
#   cpu_per_cycle_quorvel_all 1 0.53 0.53 0.53 ms   (whole run / its cycles)
# With cycle=1 a cycle is a second of wall time. Exit code 0, or 1 when the
# program did not start or ended early.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
window=10
warmup=15
build=$root/build/mingw
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--window W] [--warmup S] [--build DIR]" >&2; exit 2 ;;
  esac
done
[ "$window" -ge 1 ] && [ "$seconds" -ge "$window" ] || { echo "$0: need seconds >= window >= 1" >&2; exit 2; }

run=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-cpu-XXXXXX")
cp "$build/app/quorvel.exe" "$build/sim/WinIo.dll" "$run/"
sed 's/^cycle=.*/cycle=1/' "$root/scripts/demo/quorvel.ini" >"$run/quorvel.ini"
grep -q '^cycle=1$' "$run/quorvel.ini" || echo "cycle=1" >>"$run/quorvel.ini"
cp "$root/scripts/demo/simec.ini" "$run/"
# A channel of its own, so a demo or test running beside this is not shared.
echo "channel = QuorvelCpu$$" >>"$run/simec.ini"

runner=""
stop() {
  if [ -n "$runner" ]; then
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  rm -rf "$run"
}
trap stop EXIT

# The registry shows the T43, planted by the build's simctl.
plant=$(cd "$build" && pwd)/sim/simctl.exe
(cd "$run" && QUORVEL_PLANT=$plant QUORVEL_WINE_LIMIT=$((warmup + seconds + 120)) \
  exec "$root/scripts/wine-run.sh" quorvel.exe) &
runner=$!

# Descendants of the runner, one pid a line.
descendants() {
  local todo=("$1") p kid
  while [ ${#todo[@]} -gt 0 ]; do
    p=${todo[0]}
    todo=("${todo[@]:1}")
    for kid in $(ps -o pid= --ppid "$p" 2>/dev/null); do
      echo "$kid"
      todo+=("$kid")
    done
  done
  return 0
}
# The pid of the first descendant whose name is $1, or nothing.
find_proc() {
  local p
  for p in $(descendants "$runner"); do
    if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$1" ]; then
      echo "$p"
      return 0
    fi
  done
  return 0
}
# utime + stime in clock ticks.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

pid=""
for _ in $(seq 1 600); do
  pid=$(find_proc quorvel.exe)
  [ -n "$pid" ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
[ -n "$pid" ] || { echo "$0: quorvel.exe did not start" >&2; exit 1; }
prefix=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p')
sleep "$warmup"
server=""
for p in $(pgrep -x 'wineserver(32|64)?' || true); do
  if [ "$(tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | sed -n 's/^WINEPREFIX=//p')" = "$prefix" ]; then
    server=$p
  fi
done

hz=$(getconf CLK_TCK)
q_samples=() s_samples=()
q0=$(ticks "$pid")
s0=0
[ -n "$server" ] && s0=$(ticks "$server")
qa=$q0 sa=$s0
t_start=$(date +%s.%N)
for _ in $(seq 1 $((seconds / window))); do
  sleep "$window"
  [ -e "/proc/$pid/stat" ] || { echo "$0: quorvel.exe ended during the run" >&2; exit 1; }
  qb=$(ticks "$pid")
  sb=0
  [ -n "$server" ] && sb=$(ticks "$server")
  q_samples+=("$(awk -v d=$((qb - qa)) -v hz="$hz" -v w="$window" 'BEGIN { printf "%.3f", d * 1000 / hz / w }')")
  s_samples+=("$(awk -v d=$((sb - sa)) -v hz="$hz" -v w="$window" 'BEGIN { printf "%.3f", d * 1000 / hz / w }')")
  qa=$qb sa=$sb
done
elapsed=$(awk -v a="$t_start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')

# "name n median p99 max unit" of the values on stdin.
summary() {
  sort -g | awk -v name="$1" '{ v[NR] = $1 }
    END {
      p99 = int(NR * 0.99 + 0.999999); if (p99 < 1) p99 = 1; if (p99 > NR) p99 = NR
      med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-26s %d %.2f %.2f %.2f ms\n", name, NR, med, v[p99], v[NR]
    }'
}
printf '%s\n' "${q_samples[@]}" | summary cpu_per_cycle_quorvel
[ -n "$server" ] && printf '%s\n' "${s_samples[@]}" | summary cpu_per_cycle_wineserver
awk -v d=$((qa - q0)) -v hz="$hz" -v e="$elapsed" 'BEGIN { printf "%.3f\n", d * 1000 / hz / e }' |
  summary cpu_per_cycle_quorvel_all
