#!/bin/sh
# Redraws the golden images (and the receipts' transcripts) of slipview's tests after a
# deliberate change of the rendering or the transcript.
# Usage: tools/slipview/regenerate-golden.sh [BUILD_DIR]   (default: build beside the sources)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build}
cmake --build "$build" --target slipview_golden_test
test=$(find "$build" -path "$build/build" -prune -o -name slipview_golden_test -type f -print | head -n 1)
[ -n "$test" ] || { echo "regenerate-golden: slipview_golden_test not found in $build" >&2; exit 1; }
SLIPVIEW_REGENERATE_GOLDEN=1 "$test" --gtest_filter='GoldenPictures.MatchTheCommittedImages:GoldenPictures.TheClientReceiptMatchesItsImage:GoldenTranscripts.*'
echo "regenerate-golden: images and transcripts written to $src/tools/slipview/tests/golden; review them before committing"
