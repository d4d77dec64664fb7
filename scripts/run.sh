#!/usr/bin/env bash
# Installs what the program needs, builds it and its data, lays them out in
# one folder as the installation would (build/data), and starts HovLex there.
# With no display it starts a virtual X server with a tray host, shows a
# window of sample text, rests the pointer on a word, saves a screenshot with
# the popup (build/run/screenshot.png) and prints the word read and its
# translation.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
# HOVERLEX_BUILD_DIR picks another build folder (default: build).
build="${HOVERLEX_BUILD_DIR:-build}"
# The program runs without some of its data (it says so when it needs it), so
# a missing data package is a warning here, not an error as for the tests.
cmake -S . -B "$build" -DHOVERLEX_REQUIRE_DATA=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(jobs_count)"

data="$(cd "$build" && pwd)/data"
if [ ! -x "$data/HovLex" ]; then
  echo "HovLex was not built (see the build output above)." >&2
  exit 1
fi
for f in en.dic ru.dic ding.wav; do
  [ -e "$data/$f" ] || echo "note: $data/$f is missing; HovLex will say so when it needs it." >&2
done

# A display that answers: run HovLex there, in the foreground.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting HovLex in $data (its icon is in the tray; Exit is in its menu)."
  cd "$data"
  exec ./HovLex
fi

# No display: a demonstration on a virtual X server of its own.
run="$(cd "$build" && pwd)/run"
rm -rf "$run"
mkdir -p "$run/home"
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[$i]}
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -noreset -nolisten tcp >"$run/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u 5 num || { echo "Xvfb did not start (see $run/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
  --transparent false >"$run/trayer.log" 2>&1 &
pids+=($!)

# Its own settings, so that a run leaves the user's alone.
export HOME="$run/home" XDG_CONFIG_HOME="$run/home/config" XDG_DATA_HOME="$run/home/data"
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
export HOVERLEX_TRACE="$run/trace.txt"

# The sample: what a desktop shows, text of a real client window (GTK's text
# library through cairo) smoothed in the desktop's default sans-serif face.
word=house
face=$(fc-match -f '%{family[0]}' sans-serif)
# Wide margins: a window of text is wider than the strip a read takes.
pango-view --pixels "--font=$face 15" "--margin=40 250" -t "$word" >"$run/sample.log" 2>&1 &
pids+=($!)

poll() {  # seconds command...: true when the command succeeds in time
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}
poll 20 xdotool search --onlyvisible --name '^PangoCairo: ' || { echo "the sample window did not show" >&2; exit 1; }
xdotool search --name '^PangoCairo: ' windowmove --sync 100 100
# The point to rest on: the darkest ink nearest the middle of the word.
find_word() {
  import -window root "$run/before.png" || return 1
  read -r wx wy < <(convert "$run/before.png" -crop 500x80+110+110 +repage -colorspace gray txt:- |
    awk -F'[,: ()]+' 'NR > 1 { g = $0; sub(/.*gray\(/, "", g); sub(/[%)].*/, "", g)
        if (g + 0 < 30) { n++; xs[n] = $1; ys[n] = $2; sx += $1; sy += $2 } }
      END { if (!n) exit 1; cx = sx / n; cy = sy / n; best = -1
        for (i = 1; i <= n; i++) { d = (xs[i] - cx)^2 + (ys[i] - cy)^2
          if (best < 0 || d < best) { best = d; k = i } }
        print xs[k] + 110, ys[k] + 110 }')
  [ -n "${wx:-}" ]
}
poll 10 find_word || { echo "no word found in the sample window" >&2; exit 1; }

(cd "$data" && exec ./HovLex) >"$run/hovlex.log" 2>&1 &
pids+=($!)
poll 20 xdotool search --classname '^HovLex$' || { echo "HovLex did not start (see $run/hovlex.log)" >&2; exit 1; }
sleep 1

menu() {  # item number from the top of the tray menu
  local geo px py pw ph
  geo=$(xdotool search --name '^panel$' getwindowgeometry --shell)
  px=$(sed -n 's/^X=//p' <<<"$geo"); py=$(sed -n 's/^Y=//p' <<<"$geo")
  pw=$(sed -n 's/^WIDTH=//p' <<<"$geo"); ph=$(sed -n 's/^HEIGHT=//p' <<<"$geo")
  xdotool mousemove $((px + pw - 12)) $((py + ph / 2)) click 3
  poll 10 xdotool search --onlyvisible --name '^Hoverlex menu$'
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key --delay 60 "${keys[@]}" Return
  sleep 0.5
}

: >"$HOVERLEX_TRACE"
xdotool mousemove "$wx" "$wy"
if poll 10 grep -q 'popup=[0-9-]' "$HOVERLEX_TRACE"; then
  sleep 0.3
  import -window root "$run/screenshot.png"
  line=$(grep 'popup=[0-9-]' "$HOVERLEX_TRACE" | tail -n1)
  echo "word read:   $(sed 's/.* word="\([^"]*\)".*/\1/' <<<"$line")"
  echo "translation: $(sed 's/.* translation="\([^"]*\)".*/\1/' <<<"$line")"
  echo "screenshot:  $run/screenshot.png"
else
  import -window root "$run/screenshot.png"
  echo "No popup came up; what HovLex read is in $HOVERLEX_TRACE, the screen in $run/screenshot.png." >&2
  cat "$HOVERLEX_TRACE" >&2
  exit 1
fi
menu 7  # Exit
