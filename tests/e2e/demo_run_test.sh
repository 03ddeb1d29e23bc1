#!/usr/bin/env bash
# The demo as a new user meets it: the run command's picture form on a Wine
# prefix made for this test (so its first start is the slow one), and the
# command that steers the running demo from a second shell
# (docs/simulator.md).
#
#   demo_run_test.sh SCRATCH    (QUORVEL_RUN_FROM: the built mingw tree)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"
export QUORVEL_WINE_TEMPLATE=$scratch/prefix QUORVEL_RUN_DIR=$scratch/run
# The demo and the second shell each with a TMPDIR of its own, as two
# terminals may have: the run's environment file must carry the demo's. Short
# paths, as Wine's server socket lives below it.
demo_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qd-XXXXXX")
shell_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qs-XXXXXX")

TMPDIR=$demo_tmp bash "$root/scripts/run.sh" --screenshot "$scratch/screenshot.png" --after 3 &
demo=$!

# The second shell. Until the program has loaded the simulated driver there
# is no channel, so it asks again; run.sh bounds the whole run.
steered=""
while kill -0 "$demo" 2>/dev/null; do
  if TMPDIR=$shell_tmp bash "$root/scripts/simctl.sh" set load 77 >/dev/null 2>&1; then
    steered=$(TMPDIR=$shell_tmp bash "$root/scripts/simctl.sh" get load 2>&1 | tr -d '\r')
    break
  fi
  sleep 1
done
wait "$demo"
rc=$?
# A server the second shell started by mistake ends with its prefix's last
# program; nothing of it may be left behind.
rm -rf "$scratch/prefix" "$demo_tmp" "$shell_tmp"
if [ "$steered" != 77 ]; then
  echo "demo_run_test: simctl.sh did not steer the running demo (get load: '$steered')" >&2
  exit 1
fi
exit $rc
