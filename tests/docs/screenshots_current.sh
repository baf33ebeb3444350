#!/usr/bin/env bash
# The README's pictures are those scripts/screenshots made from the current stored forms,
# built-in pictures, the first start's choices and the launcher entries' marks: its record
# (docs/screenshots/made-from.sha256) matches every file it names, and names every stored
# form and picture there is.
#   screenshots_current.sh <source folder>
set -euo pipefail
cd "$1"
record=docs/screenshots/made-from.sha256
fail() { echo "screenshots: $*; run scripts/screenshots and commit what it makes"; exit 1; }
[ -f "$record" ] || fail "$record is missing"
for f in resources/forms/*.form resources/builtin_pictures.cpp app/first_start.cpp app/entry_marks_picture.cpp scripts/screenshots \
  docs/screenshots/*.png; do
  grep -q "  $f\$" "$record" || fail "$record does not name $f"
done
changed=$(sha256sum --check --quiet "$record" 2>/dev/null) || fail "changed since the pictures were made: ${changed//$'\n'/, }"
echo "screenshots: current"
