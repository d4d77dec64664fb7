#!/usr/bin/env bash
# How often the font search looks at a face in the size a line is drawn at
# (stand-in: words drawn by this machine's FreeType rasteriser; see the top
# of SizeChoice.cpp): per family and per rendering, the share of words whose
# drawn size is the first the search tries, and the share among the sizes it
# tries the face in at all.
#
#   bench/font-choice/size.sh [--out FILE [--all]]
#
# BUILD_DIR chooses the build folder (default: build-ocr in the repository).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-ocr}"
# shellcheck source=../../scripts/lib.sh
source "$root/scripts/lib.sh"
jobs=$(jobs_count)
cmake --build "$build" -j"$(( jobs < 8 ? jobs : 8 ))" --target size_choice >/dev/null
"$build/bench/font-choice/size_choice" "$@"
