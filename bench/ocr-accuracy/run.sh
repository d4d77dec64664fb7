#!/usr/bin/env bash
# The accuracy measurement in one command: installs Tesseract with its
# English, Russian, German and French data when missing, builds the tool, the
# shipped base.mem and the measurement, and prints the tables.
#   bench/ocr-accuracy/run.sh [--per-font] [ocr_accuracy options...]
# --per-font also teaches one memory per font and size and measures those.
# BUILD_DIR chooses the build folder (default: build-ocr in the repository).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-ocr}"
per_font=no
if [ "${1:-}" = "--per-font" ]; then
  per_font=yes
  shift
fi

packages=(tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus tesseract-ocr-deu tesseract-ocr-fra
  libtesseract-dev libleptonica-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && apt-get install -y --no-install-recommends "${missing[@]}"
  else
    sudo apt-get update -qq && sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target hoverlex dictionaries basemem ocr_accuracy

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# One engine thread: the times compare one read with one read.
export OMP_THREAD_LIMIT=1
bench="$build/bench/ocr-accuracy/ocr_accuracy"

echo
echo "== the shipped base.mem, for every default font and size =="
"$bench" --mem "$build/data/base.mem" --data "$build/data" "$@"

if [ "$per_font" = yes ]; then
  dir="$build/ocr-per-font"
  mkdir -p "$dir"
  words=(--words "$build/data/en.dic" --words "$build/data/ru.dic")
  for index in freedict-deu-fra freedict-fra-deu; do
    [ -f "/usr/share/dictd/$index.index" ] && words+=(--words "/usr/share/dictd/$index.index")
  done
  for family in "DejaVu Sans" "DejaVu Serif" "DejaVu Sans Mono" "Liberation Sans" "Liberation Serif" \
      "Liberation Mono"; do
    for size in 11 12 13 14 15 16; do
      "$build/src/tools/hoverlex" teach --quiet --font "$family" --size "$size" --max-words 300 "${words[@]}" \
        --out "$dir/${family// /-}-$size.mem"
    done
  done
  echo
  echo "== one memory per font and size =="
  "$bench" --per-font "$dir" --data "$build/data" "$@"
fi
