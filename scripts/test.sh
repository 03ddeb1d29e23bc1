#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test of both presets,
# and a short run of each fuzz harness (preset fuzz).
#
#   test.sh           the whole run (CI calls this)
#   test.sh --quick   every test but the long serial end-to-end set (label
#                     long_serial) and the package check: the inner loop
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
bash scripts/bootstrap.sh
status=0
for preset in host mingw fuzz; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ $quick = 1 ]; then
    ctest --preset "$preset" -LE long_serial || status=1
  else
    ctest --preset "$preset" || status=1
  fi
done
# The release package: two builds, the same bytes, the entries it should have.
[ $quick = 1 ] || bash scripts/package.sh --check || status=1
exit $status
