#!/usr/bin/env bash
# Steers the simulated EC of the demo that scripts/run.sh runs, from another
# shell: the run leaves the environment of its Wine prefix in build/run.
#
#   scripts/simctl.sh get | set load 100 | fault dead on | ...
#                               any command of simctl (docs/simulator.md: simctl)
#   scripts/simctl.sh scene     the scenes in scripts/demo/scenes
#   scripts/simctl.sh scene heatwave
#                               play one: its simctl commands, in order; a
#                               scene named for a machine (p50, l380, ...)
#                               plants that machine's identity and DSDT too,
#                               which the program reads at its next start
#   scripts/simctl.sh machine [name]
#                               the machines, or plant one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run=${QUORVEL_RUN_DIR:-$root/build/run}
scenes=$root/scripts/demo/scenes

describe() { sed -n 's/^# \{0,1\}//p' "$1" | head -n1; }

if [ "${1:-}" = scene ] && [ $# -eq 1 ]; then
  for f in "$scenes"/*; do printf '  %-10s %s\n' "$(basename "$f")" "$(describe "$f")"; done
  exit 0
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 <simctl command> | scene [name]" >&2
  exit 2
fi
if [ ! -f "$run/wine.env" ]; then
  echo "simctl: no demo runs from $run (start one: bash scripts/run.sh)" >&2
  exit 2
fi
. "$run/wine.env"

if [ "$1" = scene ]; then
  f=$scenes/$2
  [ -f "$f" ] || { echo "simctl: no scene '$2' (bash $0 scene lists them)" >&2; exit 2; }
  echo "scene $2: $(describe "$f")"
  # Quietly nothing when no machine bears the scene's name.
  wine "$run/simctl.exe" machine "$2" </dev/null 2>/dev/null | sed 's/^/  /' || true
  grep -v '^#' "$f" | while read -r line; do
    [ -n "$line" ] || continue
    echo "  simctl $line"
    # Words, not a shell line: a scene holds simctl commands only.
    # shellcheck disable=SC2086
    wine "$run/simctl.exe" $line </dev/null
  done
  exit 0
fi
exec wine "$run/simctl.exe" "$@"
