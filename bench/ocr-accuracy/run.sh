#!/usr/bin/env bash
# The reading-accuracy suite in one command: words of the four languages
# (the half of each word list that teaching leaves alone) and words of no
# dictionary, set in lines by real clients in every condition, read at a
# point inside each word through "hoverlex read --batch" exactly as HovLex
# reads the screen, and beside it by Tesseract on the same strip as it is
# and upscaled 3x.
#
#   bench/ocr-accuracy/run.sh [--quick] [--set tune|final|all] [--engine E] [--mem FILE]
#                             [--clients qt,pango,chromium,xterm,xcore] [--jobs N] [--no-tesseract]
#   bench/ocr-accuracy/run.sh --glyphs [ocr_accuracy options...]
#
# --quick     a few lines per condition (minutes); without it the full table
# --set       tune (default): the tuning part of the words, every client but
#             the one held back (xterm); final: the final part of the words,
#             every client; all: every word, every client
# --engine    passed to "hoverlex read --engine" (without it, the default engine)
# --glyphs    the older measurement of the symbols memory alone on two-colour
#             Qt text, every miss traced to its glyph
# Clients: Qt's raster engine; GTK's text library (pango-view); Chromium
# headless (puppeteer-core from npm, word boxes from the page); xterm with
# Xft on a private Xvfb; X core bitmap fonts (xmessage on a private Xvfb).
# Installed faces are read as installed; the hold-out faces (Roboto, Open
# Sans, Lato) are unpacked into the build folder, never installed, and
# loaded by the page (@font-face) or by file path (Qt).
# BUILD_DIR chooses the build folder (default: build-ocr in the repository).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/bench/ocr-accuracy"
build="${BUILD_DIR:-$root/build-ocr}"
# shellcheck source=../../scripts/lib.sh
source "$root/scripts/lib.sh"

quick=no
set_name=tune
engine=""
mem=""
clients="qt,pango,chromium,xterm,xcore"
jobs=$(( $(jobs_count) > 1 ? $(jobs_count) - 1 : 1 ))
tesseract=yes
glyphs=no
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=yes ;;
    --set) set_name="$2"; shift ;;
    --engine) engine="$2"; shift ;;
    --mem) mem="$2"; shift ;;
    --clients) clients="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --no-tesseract) tesseract=no ;;
    --glyphs) glyphs=yes; shift; break ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case "$set_name" in tune|final|all) ;; *) echo "run.sh: --set is tune, final or all" >&2; exit 2 ;; esac

# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus tesseract-ocr-deu \
  tesseract-ocr-fra libtesseract-dev libleptonica-dev pango1.0-tools chromium nodejs xterm xvfb x11-utils \
  xdotool imagemagick xfonts-base xfonts-75dpi xfonts-100dpi fonts-noto-core fonts-cantarell

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(( jobs < 8 ? jobs : 8 ))" --target hoverlex dictionaries basemem prototypes ocr_accuracy reading_accuracy

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$build/ocr-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A cache folder of the run's own, empty at its start: glyph sets and recent
# fonts of the user's reads or of an earlier run would change what it reads.
export XDG_CACHE_HOME="$build/ocr-cache"
rm -rf "$XDG_CACHE_HOME" && mkdir -p "$XDG_CACHE_HOME"
# One engine thread: the times compare one read with one read.
export OMP_THREAD_LIMIT=1

if [ "$glyphs" = yes ]; then
  "$build/bench/ocr-accuracy/ocr_accuracy" --mem "${mem:-$build/data/base.mem}" --data "$build/data" "$@"
  exit 0
fi

# puppeteer-core, in the build folder (npm comes with some builds of
# Node.js, with Debian's as a package of its own).
command -v npm >/dev/null || ensure_packages npm
npm_dir="$build/ocr-npm"
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent puppeteer-core@21 >/dev/null
fi

# The hold-out faces: unpacked here, never installed.
fonts_dir="$build/ocr-fonts"
if [ ! -d "$fonts_dir/root" ]; then
  mkdir -p "$fonts_dir/debs"
  (cd "$fonts_dir/debs" && apt-get download fonts-roboto-unhinted fonts-open-sans fonts-lato >/dev/null)
  for deb in "$fonts_dir"/debs/*.deb; do dpkg-deb -x "$deb" "$fonts_dir/root"; done
fi
hold_out="Roboto=$(find "$fonts_dir/root" -name Roboto-Regular.ttf | head -n1)"
hold_out="$hold_out,Open Sans=$(find "$fonts_dir/root" -name OpenSans-Regular.ttf | head -n1)"
hold_out="$hold_out,Lato=$(find "$fonts_dir/root" -name Lato-Regular.ttf | head -n1)"
for f in Roboto OpenSans Lato; do
  if fc-list | grep -q "$f"; then
    echo "run.sh: the hold-out face $f is installed on this machine: its figures would not be of a face" \
      "that is not installed" >&2
  fi
done

# X core bitmap fonts: the fixed faces hold Cyrillic, the others Latin only.
core="Fixed 13=-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1"
core="$core,Fixed 15=-misc-fixed-medium-r-normal--15-*-*-*-*-*-iso10646-1"
core="$core,Fixed 18=-misc-fixed-medium-r-normal--18-*-*-*-*-*-iso10646-1"
core="$core,Fixed 20=-misc-fixed-medium-r-normal--20-*-*-*-*-*-iso10646-1"
latin_core=""
for face in "helvetica 12 p" "helvetica 14 p" "helvetica 17 p" "times 12 p" "times 14 p" "times 18 p" \
    "courier 12 m" "courier 14 m"; do
  read -r name px spacing <<<"$face"
  label="${name^} $px"
  core="$core,$label=-adobe-$name-medium-r-normal--$px-*-*-*-$spacing-*-iso10646-1"
  latin_core="$latin_core${latin_core:+,}$label"
done

run="$build/ocr-run/$set_name"
rm -rf "$run"
mkdir -p "$run/img"
lines_per_row=90
[ "$quick" = yes ] && lines_per_row=9
bench="$build/bench/ocr-accuracy/reading_accuracy"
tool="$build/src/tools/hoverlex"
start=$(date +%s)

echo "== plan"
"$bench" plan --data "$build/data" --set "$set_name" --lines "$lines_per_row" --clients "$clients" \
  --hold-out "$hold_out" --core-fonts "$core" --no-cyrillic "$latin_core" >"$run/plan.tsv"

# The plan's lines of a client in N parts, whole jobs to a part.
split_plan() { # CLIENT N
  awk -F'\t' -v c="$1" -v n="$2" -v dir="$run" '
    $2 == c { split($1, a, "-"); print > (dir "/part-" c "-" (a[2] % n) ".tsv") }' "$run/plan.tsv"
}

echo "== drawing ($(grep -vc '^#' "$run/plan.tsv") lines)"
pids=()
IFS=',' read -r -a client_list <<<"$clients"
for c in "${client_list[@]}"; do
  case "$c" in
    qt)
      split_plan qt "$jobs"
      for p in "$run"/part-qt-*.tsv; do
        [ -f "$p" ] || continue
        "$bench" render-qt --plan "$p" --out "$run/img" >"$p.lines" &
        pids+=($!)
      done ;;
    chromium)
      split_plan chromium 3
      for p in "$run"/part-chromium-*.tsv; do
        [ -f "$p" ] || continue
        node "$here/chromium.mjs" "$p" "$run/img" "$(command -v chromium)" "$npm_dir" >"$p.lines" &
        pids+=($!)
      done ;;
    pango|xterm|xcore)
      split_plan "$c" "$jobs"
      for p in "$run"/part-"$c"-*.tsv; do
        [ -f "$p" ] || continue
        bash "$here/clients.sh" "$c" "$p" "$run/img" >"$p.lines" &
        pids+=($!)
      done ;;
    *) echo "run.sh: unknown client $c" >&2; exit 2 ;;
  esac
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" = 0 ] || { echo "run.sh: a client failed to draw" >&2; exit 1; }

echo "== samples"
line_files=$(ls "$run"/part-*.tsv.lines | paste -sd,)
"$bench" prepare --plan "$run/plan.tsv" --lines "$line_files" --samples "$run/samples.tsv" --batch "$run/batch.tsv"
total=$(wc -l <"$run/samples.tsv")

echo "== reading $total words"
# A few readers side by side, each a contiguous part of the list (so one
# reader reads one condition after another, as on one desktop); fewer than
# the cores, so that the times are of reads that have a core.
readers=$(( jobs < 4 ? jobs : 4 ))
per=$(( (total + readers - 1) / readers ))
split -d -l "$per" "$run/batch.tsv" "$run/batch-part-"
# The dictionaries judge look-alike readings, as the translator of the
# line's language does in HovLex.
read_args=(--mem "${mem:-$build/data/base.mem}" --dir "$build/data")
[ -n "$engine" ] && read_args+=(--engine "$engine")
pids=()
for p in "$run"/batch-part-*; do
  "$tool" read "${read_args[@]}" --batch "$p" >"$p.reads" 2>"$p.errors" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" = 0 ] || { echo "run.sh: hoverlex read --batch failed:" >&2; cat "$run"/batch-part-*.errors >&2; exit 1; }
cat "$run"/batch-part-*.reads >"$run/reads.tsv"

tess_args=()
if [ "$tesseract" = yes ]; then
  echo "== Tesseract"
  "$bench" tesseract --samples "$run/samples.tsv" --threads "$jobs" >"$run/tesseract.tsv"
  tess_args=(--tess "$run/tesseract.tsv")
fi

engine_name="${engine:-default}"
echo
"$bench" score --plan "$run/plan.tsv" --samples "$run/samples.tsv" --reads "$run/reads.tsv" "${tess_args[@]}" \
  --engine "$engine_name ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))" --set "$set_name" \
  --misses "$run/misses.tsv" \
  | tee "$run/table.txt"
echo
echo "($(( $(date +%s) - start )) s; the files of this run are in $run, every miss in misses.tsv)"
