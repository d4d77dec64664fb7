#!/usr/bin/env bash
# Why a run's misses were read in another face than they are drawn in: each
# miss of a reading-accuracy run read again by a fresh font finder, the face
# found set beside the face drawn, counted per client and smoothing (the
# causes are listed at the top of FontChoice.cpp).
#
#   bench/font-choice/run.sh [--set tune|final|all]
#
# Run bench/ocr-accuracy/run.sh first (with --quick for a few minutes): this
# reads the misses of its run folder, BUILD_DIR/ocr-run/SET, and writes every
# miss with its faces and fits to font-choice.tsv there.
# BUILD_DIR chooses the build folder (default: build-ocr in the repository).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-ocr}"
# shellcheck source=../../scripts/lib.sh
source "$root/scripts/lib.sh"

set_name=tune
while [ $# -gt 0 ]; do
  case "$1" in
    --set) set_name="$2"; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "font-choice: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
run="$build/ocr-run/$set_name"
[ -f "$run/misses.tsv" ] || { echo "font-choice: no $run/misses.tsv: run bench/ocr-accuracy/run.sh --set $set_name first" >&2; exit 2; }
jobs=$(jobs_count)
cmake --build "$build" -j"$(( jobs < 8 ? jobs : 8 ))" --target font_choice prototypes >/dev/null

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$build/ocr-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$build/bench/font-choice/font_choice" --misses "$run/misses.tsv" --prototypes "$build/data/prototypes.dat" \
  --out "$run/font-choice.tsv"
echo "(every miss in $run/font-choice.tsv)"
