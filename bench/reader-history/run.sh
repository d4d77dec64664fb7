#!/usr/bin/env bash
# What a reader's history costs: the words of a reading-accuracy run read
# twice, by "hoverlex read --batch" as the suite reads them (a few readers,
# each a contiguous part of the list, so that each reads one condition after
# another with what it found before) and by a fresh reader per word
# ("--batch --fresh", as one "hoverlex read" per image). Prints the suite's
# summary of both and how many words each reads right that the other misses.
#
#   bench/reader-history/run.sh [--set tune|final|all] [--jobs N]
#
# Run bench/ocr-accuracy/run.sh first (with --quick for a few minutes): this
# reads the images and lists of its run folder, BUILD_DIR/ocr-run/SET.
# BUILD_DIR chooses the build folder (default: build-ocr in the repository).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-ocr}"
# shellcheck source=../../scripts/lib.sh
source "$root/scripts/lib.sh"

set_name=tune
jobs=$(( $(jobs_count) > 1 ? $(jobs_count) - 1 : 1 ))
while [ $# -gt 0 ]; do
  case "$1" in
    --set) set_name="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "reader-history: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
run="$build/ocr-run/$set_name"
for f in plan.tsv samples.tsv batch.tsv; do
  [ -f "$run/$f" ] || { echo "reader-history: no $run/$f: run bench/ocr-accuracy/run.sh --set $set_name first" >&2; exit 2; }
done
cmake --build "$build" -j"$(( jobs < 8 ? jobs : 8 ))" --target hoverlex reading_accuracy >/dev/null

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$build/ocr-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export OMP_THREAD_LIMIT=1

tool="$build/src/tools/hoverlex"
bench="$build/bench/ocr-accuracy/reading_accuracy"
out="$run/history"
rm -rf "$out"
mkdir -p "$out"
read_args=(--mem "$build/data/base.mem" --dir "$build/data")
total=$(wc -l <"$run/batch.tsv")
start=$(date +%s)

# Both readings split the list alike: the readers with a history as the
# suite splits it; fresh readers have none, so any split reads the same.
read_parts() { # NAME PARTS [OPTION]
  local name="$1" parts="$2" per pids=() failed=0
  per=$(( (total + parts - 1) / parts ))
  split -d -a 3 -l "$per" "$run/batch.tsv" "$out/$name-part-"
  for p in "$out/$name"-part-*; do
    "$tool" read "${read_args[@]}" ${3:+"$3"} --batch "$p" >"$p.reads" 2>"$p.errors" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ "$failed" = 0 ] || { echo "reader-history: hoverlex read failed:" >&2; cat "$out/$name"-part-*.errors >&2; exit 1; }
  cat "$out/$name"-part-*.reads >"$out/$name.tsv"
}
echo "== $total words with the readers' history"
read_parts batch "$(( jobs < 4 ? jobs : 4 ))"
echo "== $total words by a fresh reader each"
read_parts fresh "$jobs" --fresh

for name in batch fresh; do
  "$bench" score --plan "$run/plan.tsv" --samples "$run/samples.tsv" --reads "$out/$name.tsv" --set "$set_name" \
    --engine "$name" --misses "$out/$name-misses.tsv" >"$out/$name-table.txt"
done
echo
for name in batch fresh; do
  echo "-- $name ($out/$name-table.txt)"
  grep -m1 -E '^all' "$out/$name-table.txt" || head -n 8 "$out/$name-table.txt"
done

# The words one reading gets right and the other misses (a miss is its
# image and point in the misses file), and the words read otherwise.
awk -F'\t' '
  FNR == 1 { file++ }
  /^#/ { next }
  file == 1 { batch[$11 "\t" $12 "\t" $13] = 1; next }
  file == 2 { fresh[$11 "\t" $12 "\t" $13] = 1; next }
  END {
    for (k in batch) if (!(k in fresh)) nb++
    for (k in fresh) if (!(k in batch)) nf++
    printf "\nmissed with a history, right fresh: %d\nmissed fresh, right with a history: %d\n", nb, nf
  }' "$out/batch-misses.tsv" "$out/fresh-misses.tsv"
paste "$out/batch.tsv" "$out/fresh.tsv" | awk -F'\t' '$1 != $4 { n++ } END { printf "words read otherwise: %d of %d\n", n, NR }'
echo "($(( $(date +%s) - start )) s; the files are in $out)"
