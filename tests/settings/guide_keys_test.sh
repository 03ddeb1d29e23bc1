#!/usr/bin/env bash
# Every key of the settings table has its row in the settings table of both
# guides, the English one and the Simplified Chinese one.
#   guide_keys_test.sh settingskeys.h guide.md guide-zh.md
set -uo pipefail
keys=$(sed -n 's/^ *{"\([A-Za-z]*=\)", SETTING_.*/\1/p' "$1")
[ -n "$keys" ] || { echo "FAIL no keys read from $1"; exit 1; }
fails=0
for guide in "$2" "$3"; do
  for key in $keys; do
    if ! grep -qF "| \`$key\` |" "$guide"; then
      echo "FAIL $(basename "$guide"): no row for $key"
      fails=$((fails + 1))
    fi
  done
done
echo "$(wc -w <<<"$keys") keys, $fails missing"
[ $fails -eq 0 ]
