#!/usr/bin/env bash
# The translation-coverage suite in one command: running text of several
# kinds in the four languages from what Debian packages ship, per language
# pair; a hand-written table of inflected forms per language and kind; the
# precision of rows read by hand (precision-*.tsv). With --before, the tool
# and dictionaries of an older build stand beside the build under test.
#
#   bench/coverage/run.sh [--before BUILD_DIR] [--tokens N]
#   bench/coverage/run.sh --sample-rows [--seed N] > rows.tsv   (rows to read by hand)
#   bench/coverage/run.sh --sample-morphology [--seed N] [--rows N] > answers.tsv
#       (answers through the morphology in the running text, to read by hand)
#
# BUILD_DIR chooses the build folder under test (default: build in the
# repository); it is built first (the tool and the dictionaries).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib.sh"
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $COVERAGE_PACKAGES

build="${BUILD_DIR:-$root/build}"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --before) args+=(--before-tool "$2/src/tools/hoverlex" --before-data "$2/data"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(jobs_count)" --target hoverlex dictionaries >/dev/null
/usr/bin/python3 "$root/bench/coverage/coverage.py" --tool "$build/src/tools/hoverlex" --data "$build/data" "${args[@]}"
