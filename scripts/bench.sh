#!/usr/bin/env bash
# Prints Quorvel's figures, one line each: name, runs, median, p99, max, unit.
#
#   bash scripts/bench.sh           EC traffic per verified reading (the simulated
#                                   EC on the host, deterministic), the program's
#                                   size and its imports, and a verified reading
#                                   over each port driver under Wine (the simulated
#                                   WinIo DLL and PawnIO device, on one CPU): its
#                                   port accesses and time; about half a minute
#   bash scripts/bench.sh --heavy   also the real program under Wine beside the
#                                   simulated EC: answer times, a temperature step
#                                   to the fan command, CPU per cycle beside an idle
#                                   Wine program, memory and handles (about 12 minutes)
#
# Sizes of the heavy part: BENCH_CPU_SECONDS (180) of the CPU case, BENCH_CYCLES
# (60) cycles of the memory case, BENCH_ANSWERS (50) round trips per state,
# BENCH_EXITS (3), BENCH_STEPS (8).
set -euo pipefail
cd "$(dirname "$0")/.."

heavy=0
case "${1:-}" in
  --heavy) heavy=1 ;;
  "") ;;
  *) echo "usage: $0 [--heavy]" >&2; exit 2 ;;
esac

bash scripts/bootstrap.sh >/dev/null
cmake --preset host >/dev/null
cmake --build --preset host --target ec_bench >/dev/null
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target quorvel sim_winio sim_pawnio bench_probe bench_idle \
  bench_roundtrip bench_backend logview_timing_test >/dev/null

status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

row() { printf '%-44s %5s %10s %10s %10s %s\n' "$1" "$2" "$3" "$3" "$3" "$4"; }
figures() { sed -n 's/^FIG //p' "$1"; }

# A Windows program under Wine; its figures, and its failures on stderr.
wine_figures() {
  local out=$tmp/out.txt
  if ! QUORVEL_WINE_LIMIT=900 bash scripts/wine-run.sh "$@" >"$out" 2>&1; then
    grep -E 'Failure|FAILED|error|stopped' "$out" >&2 || tail -n 20 "$out" >&2
    status=1
  fi
  figures "$out"
}

printf '%-44s %5s %10s %10s %10s %s\n' name runs median p99 max unit

build/host/tests/bench/ec_bench >"$tmp/ec.txt"
figures "$tmp/ec.txt"

exe=build/mingw/app/quorvel.exe
i686-w64-mingw32-strip -o "$tmp/quorvel.exe" "$exe"
row quorvel_stripped_size 1 "$(stat -c %s "$tmp/quorvel.exe")" bytes
if [ -f scripts/check-imports.sh ]; then
  if bash scripts/check-imports.sh "$exe" >"$tmp/imports.txt" 2>"$tmp/refused.txt"; then bad=0; else bad=1; fi
  row quorvel_imported_functions 1 "$(grep -c '!' "$tmp/imports.txt")" functions
  row import_check 1 "$bad" "failed (0 passed)"
  [ $bad = 0 ] || { cat "$tmp/refused.txt" >&2; status=1; }
else
  row import_check 0 - "(no scripts/check-imports.sh)"
fi

# The same reading over WinIo and over PawnIO, whose every port access is an
# I/O control through Wine's device host.
QUORVEL_WINE_ONE_CPU=1 wine_figures build/mingw/tests/bench/bench_backend.exe

[ $heavy = 1 ] || exit $status

# A Wine server request, and a log line added to the view, on all CPUs and on
# one: the time tests run on one (see scripts/wine-run.sh).
for one in 0 1; do
  QUORVEL_WINE_ONE_CPU=$one wine_figures build/mingw/tests/bench/bench_roundtrip.exe
  # Its bounds are the test's business (on all CPUs it may miss them); here
  # only its figures count.
  QUORVEL_WINE_ONE_CPU=$one bash scripts/wine-run.sh build/mingw/tests/log/logview_timing_test.exe \
    >"$tmp/logview.txt" 2>&1 || true
  figures "$tmp/logview.txt"
done

probe=build/mingw/tests/bench/bench_probe.exe
wine_figures "$probe" --gtest_filter='Bench.AnswerTime*:Bench.Cycles*'

# CPU per cycle of the program (scripts/cpu-per-cycle.sh: the demo scene), and
# of an idle Wine program in a prefix of its own over the same time. The demo's
# temperature goes round in 180 s, so the whole round is measured: its fan
# commands and log lines come as often as in a long run. Samples of 30 s: the
# kernel counts CPU time in 10 ms ticks, 0.33 ms a cycle then.
cpu_seconds=${BENCH_CPU_SECONDS:-180}
warmup=15
(QUORVEL_WINE_LIMIT=900 bash scripts/wine-run.sh build/mingw/tests/bench/bench_idle.exe \
  "$cpu_seconds" "$warmup" 30 >"$tmp/idle.txt" 2>&1) &
idle=$!
if bash scripts/cpu-per-cycle.sh --seconds "$cpu_seconds" --window 30 --warmup "$warmup" \
  >"$tmp/cpu.txt"; then :; else status=1; fi
awk '{ printf "%-44s %5s %10s %10s %10s %s\n", $1, $2, $3, $4, $5, $6 }' "$tmp/cpu.txt"
wait $idle || status=1
figures "$tmp/idle.txt"
# Again with the program, Xvfb and the wineserver on one CPU, as on the T43:
# on all CPUs each server request also pays for waking another one.
if QUORVEL_WINE_ONE_CPU=1 bash scripts/cpu-per-cycle.sh --seconds "$cpu_seconds" --window 30 \
  --warmup "$warmup" >"$tmp/cpu.txt"; then :; else status=1; fi
awk '{ printf "%-44s %5s %10s %10s %10s %s\n", $1 "_one_cpu", $2, $3, $4, $5, $6 }' "$tmp/cpu.txt"

wine_figures "$probe" --gtest_filter='Bench.Memory*'

exit $status
