#!/usr/bin/env bash
# Runs dock_hover_cycle under callgrind and prints the instructions of the measured hover
# cycle, split by the stages of the frame path (inclusive counts of the functions that make
# each stage; what none of them counts is "the rest").
#   stages.sh EXECUTABLE SCALE [extra options for dock_hover_cycle]
set -euo pipefail
exe=$1
scale=$2
shift 2
out=$(mktemp /tmp/dock-hover-callgrind-XXXXXX)
trap 'rm -f "$out"' EXIT
summary=$(valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
  --toggle-collect='*MeasuredCycles*' "$exe" --scale "$scale" "$@" 2>/dev/null)
callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk -v scale="$scale" -v summary="$summary" '
  function count(s) { gsub(",", "", s); return s + 0 }
  /PROGRAM TOTALS/ { total = count($1) }
  # Each function once (callgrind_annotate lists a function under every file of its lines).
  { line = $0; n = count($1) }
  line ~ /TCustomLayerForm::Redraw\(\)/ && !seen["r"]++ { redraw = n }
  line ~ /imaging::Premultiply32\(/ && !seen["p"]++ { premultiply = n }
  line ~ /ShapeStage\(/ && !seen["s"]++ { shape = n }
  line ~ /CopyStage\(/ && !seen["k"]++ { copy = n }
  line ~ /platform::UpdateLayeredWindowInPlace\(/ && !seen["u"]++ { update = n }
  line ~ /PresentingDesktop::PresentLayered\(/ && !seen["l"]++ { presented = n }
  line ~ /platform::UpdateLayeredWindowStraight\(/ && !seen["t"]++ { straight = n }
  line ~ /StraightStage\(/ && !seen["o"]++ { onepass = n }
  line ~ /TEffectList::StepRuns\(/ && !seen["e"]++ { steps = n }
  END {
    if (total == 0) { print "hover cycle: no instructions counted" > "/dev/stderr"; exit 1 }
    # What a frame does besides presenting: clearing and composing. The premultiply writes
    # into the storage of the window within the present.
    # Frames of straight pixels: premultiplied and compared with the shared image in one pass
    # (the separate premultiply and copy below then count only what took the older way).
    compose = redraw - (straight > 0 ? straight : update)
    present = update > 0 ? copy + update - presented - premultiply : 0   # the compare and copy into the shared image
    rest = total - compose - premultiply - onepass - shape - present - steps
    printf "hover cycle at scale %s, instructions (callgrind): %.1f M  (%s)\n", scale, total / 1e6, summary
    printf "  %-34s %10.1f M %5.1f %%\n", "composition", compose / 1e6, 100 * compose / total
    printf "  %-34s %10.1f M %5.1f %%\n", "premultiply", premultiply / 1e6, 100 * premultiply / total
    printf "  %-34s %10.1f M %5.1f %%\n", "premultiply and compare, one pass", onepass / 1e6, 100 * onepass / total
    printf "  %-34s %10.1f M %5.1f %%\n", "alpha rows and shape", shape / 1e6, 100 * shape / total
    printf "  %-34s %10.1f M %5.1f %%\n", "present copies", present / 1e6, 100 * present / total
    printf "  %-34s %10.1f M %5.1f %%\n", "effect steps", steps / 1e6, 100 * steps / total
    printf "  %-34s %10.1f M %5.1f %%\n", "the rest", rest / 1e6, 100 * rest / total
  }'
