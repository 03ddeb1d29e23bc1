#!/usr/bin/env bash
# A long run of one harness:  bash fuzz/run.sh HARNESS [libFuzzer options]
#   bash fuzz/run.sh settings -max_total_time=3600
#   bash fuzz/run.sh simec -runs=10000000
# Harnesses: settings ecport sampletext simec logtext format autostarttask dsdt. Inputs it finds go to
# build/fuzz/corpus/HARNESS (the tree's seeds are read, never written), a
# crash to build/fuzz/artifacts/HARNESS/; rerun one with
#   build/fuzz/fuzz/fuzz_HARNESS build/fuzz/artifacts/HARNESS/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  sed -n '2,9p' "$0" >&2
  exit 2
fi
harness=$1
shift
if [ ! -d "fuzz/corpus/$harness" ]; then
  echo "fuzz/run.sh: no harness $harness" >&2
  exit 2
fi
bash scripts/bootstrap.sh >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$harness" >/dev/null
mkdir -p "build/fuzz/corpus/$harness" "build/fuzz/artifacts/$harness"
exec "build/fuzz/fuzz/fuzz_$harness" -print_final_stats=1 \
  -artifact_prefix="build/fuzz/artifacts/$harness/" "$@" \
  "build/fuzz/corpus/$harness" "fuzz/corpus/$harness"
