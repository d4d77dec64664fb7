#!/usr/bin/env bash
# The tone of each client's smoothed text against the rasteriser's own
# rendering of the font that explains it, by client, smoothing, hinting and
# light or dark ink, over a finished run of the reading-accuracy suite:
#
#   bench/ink-tone/run.sh [RUN_DIR] [--jobs N]
#
# and, with --fit first, which of a list of ways of turning outlines into
# pixels (hinting target, renderer, threshold, pen placement, LCD filter,
# tone) explains each client's words best, set again from their true faces
# and sizes (rendering_fit; its options after RUN_DIR):
#
#   bench/ink-tone/run.sh --fit [RUN_DIR] [--jobs N] [--rows TEXT] [--by-face] [--by-ink] [--top N] [--show N]
#
# RUN_DIR defaults to the quick tune run of bench/ocr-accuracy/run.sh
# (build-ocr/ocr-run/tune); run that first. BUILD_DIR chooses the build
# folder (default: build-ocr in the repository).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-ocr}"
run="$build/ocr-run/tune"
tool=ink_tone
if [ "${1:-}" = --fit ]; then tool=rendering_fit; shift; fi
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then run="$1"; shift; fi
[ -f "$run/samples.tsv" ] || { echo "run.sh: no samples in $run: run bench/ocr-accuracy/run.sh first" >&2; exit 2; }
cmake --build "$build" --target "$tool" >/dev/null
export QT_QPA_PLATFORM=offscreen
"$build/bench/ink-tone/$tool" "$run" "$@"
