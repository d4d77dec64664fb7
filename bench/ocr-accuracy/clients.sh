#!/usr/bin/env bash
# The clients of the reading-accuracy suite that draw through programs of
# their own: GTK's text library (pango-view), xterm with Xft and X core
# bitmap fonts (xmessage), both on a private Xvfb.
#   clients.sh CLIENT PLAN_PART OUT_DIR
# reads the plan's lines of the client (reading_accuracy plan) and prints a
# line record for each drawn line: ID, IMAGE, the line's first and last row
# (empty: found from the image), and the words' columns "x0,x1;..." (empty:
# found from the gaps between the words; "masks=EVEN|ODD": found in two
# images of the same line, one with only the even words drawn, one with only
# the odd ones).
set -euo pipefail

client="$1"
plan="$2"
out="$3"

# The line's fields, by the plan's columns (empty ones too: a tab is white
# space to "read", so the fields are split at another separator).
read_fields() {
  local line
  while IFS= read -r line; do
    [ "${line:0:1}" = "#" ] && continue
    IFS=$'\x1f' read -r id cl smooth hint theme fore back band underline group family file size scale lang words kinds \
      <<<"${line//$'\t'/$'\x1f'}"
    return 0
  done
  return 1
}

hex_rgb() { # #rrggbb -> "r;g;b"
  printf '%d;%d;%d' "0x${1:1:2}" "0x${1:3:2}" "0x${1:5:2}"
}

# A private X server for this worker: its display number comes from the
# server itself.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2400x400x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || { echo "clients.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
}

# Waits until the window named NAME is drawn and still, then saves it.
# Polls with a bound (30 s for the window, 100 captures): the window must
# exist and two captures a moment apart must agree.
capture_window() {
  local name="$1" png="$2" wid="" i prev="" cur
  for i in $(seq 1 300); do
    wid=$(xdotool search --name "^$name\$" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || return 1
  for i in $(seq 1 100); do
    # A window that went away (its program ended) is not waited for; and
    # import can wait for ever on a window that goes away meanwhile.
    xwininfo -id "$wid" >/dev/null 2>&1 || return 1
    timeout 10 import -window "$wid" "$png" 2>/dev/null || true
    [ -f "$png" ] || { sleep 0.05; continue; }
    cur=$(md5sum <"$png" | cut -d" " -f1)
    [ -n "$prev" ] && [ "$cur" = "$prev" ] && { echo "$wid"; return 0; }
    prev="$cur"
    sleep 0.05
  done
  return 1
}

case "$client" in
pango)
  while read_fields; do
    [ "$cl" = pango ] || continue
    png="$out/$id.png"
    args=(--no-display --pixels --margin=24 "--font=$family $((size * scale))" "--foreground=$fore"
      "--background=$back" --markup -o "$png")
    case "$smooth" in
      none) args+=(--antialias=none) ;;
      grey) args+=(--antialias=gray) ;;
      rgb) args+=(--antialias=subpixel --subpixel-order=rgb) ;;
    esac
    [ "$hint" = full ] && args+=(--hinting=full)
    text="$words"
    [ "$underline" = 1 ] && text="<u>$text</u>"
    [ -n "$band" ] && text="<span background=\"$band\">$text</span>"
    pango-view "${args[@]}" -t "$text" >/dev/null
    # The words' boxes: the same line twice more, once with only the even
    # words visible and once with only the odd ones (colour changes no
    # layout).
    masks=()
    visible="#000000"
    [ $(( 0x${back:1:2} + 0x${back:3:2} + 0x${back:5:2} )) -lt 384 ] && visible="#ffffff"
    for parity in 0 1; do
      mask_text="" k=0
      for w in $words; do
        colour="$back"
        [ $((k % 2)) = "$parity" ] && colour="$visible"
        mask_text="$mask_text${mask_text:+ }<span foreground=\"$colour\">$w</span>"
        k=$((k + 1))
      done
      [ "$underline" = 1 ] && mask_text="<u>$mask_text</u>"
      [ -n "$band" ] && mask_text="<span background=\"$back\">$mask_text</span>"
      mask="$out/$id.mask$parity.png"
      pango-view "${args[@]}" -t "$mask_text" "--foreground=$back" -o "$mask" >/dev/null
      masks+=("$mask")
    done
    printf '%s\t%s\t\t\tmasks=%s|%s\n' "$id" "$png" "${masks[0]}" "${masks[1]}"
  done <"$plan"
  ;;

xterm)
  start_xvfb
  # The three lines of a job share one window: a blank line, the lines one
  # under the other as a terminal shows them, a blank line.
  n=0
  prev_job=""
  declare -a ids=() texts=()
  flush_job() {
    [ ${#ids[@]} -gt 0 ] || return 0
    n=$((n + 1))
    local name="hoverlex-xterm-$n" png="$out/$prev_job.png" cols=2 k
    for k in "${!texts[@]}"; do
      local len
      len=$(printf '%s' "${texts[$k]}" | wc -m)
      [ $((len + 2)) -gt $cols ] && cols=$((len + 2))
    done
    # The size in pixels (xterm's -fs is in points).
    local pattern="$j_family:pixelsize=$j_size:antialias=true:rgba=none"
    case "$j_smooth" in
      none) pattern="$j_family:pixelsize=$j_size:antialias=false" ;;
      rgb) pattern="$j_family:pixelsize=$j_size:antialias=true:rgba=rgb" ;;
    esac
    [ "$j_hint" = full ] && pattern="$pattern:hintstyle=hintfull"
    local script="$out/$prev_job.sh" attrs
    attrs="\\033[38;2;$(hex_rgb "$j_fore")m"
    [ "$j_underline" = 1 ] && attrs="$attrs\\033[4m"
    {
      echo 'printf "\033[?25l\n"'
      for k in "${!texts[@]}"; do
        # The words between single quotes, their own quotes (l'eau) closed,
        # escaped and opened again.
        local quoted="'${texts[$k]//\'/\'\\\'\'}'"
        if [ -n "$j_band" ]; then
          echo "printf ' \\033[48;2;$(hex_rgb "$j_band")m$attrs%s\\033[0m\\n' $quoted"
        else
          echo "printf ' $attrs%s\\033[0m\\n' $quoted"
        fi
      done
      echo 'exec sleep 60'
    } >"$script"
    # A second try when the window was not captured (a loaded machine).
    local xpid="" wid="" geometry attempt
    for attempt in 1 2; do
      xterm -title "$name-$attempt" -geometry "${cols}x$(( ${#texts[@]} + 2 ))+0+0" -b 0 +sb -bw 0 -fa "$pattern" \
        -fg "$j_fore" -bg "$j_back" -xrm 'xterm*renderFont: true' -xrm 'xterm*cursorBlink: false' \
        -e sh "$script" >/dev/null 2>&1 &
      xpid=$!
      wid=$(capture_window "$name-$attempt" "$png") && break
      wid=""
      kill "$xpid" 2>/dev/null || true
      wait "$xpid" 2>/dev/null || true
    done
    if [ -n "$wid" ]; then
      geometry=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w" "h}')
      local width=${geometry% *} height=${geometry#* }
      local rows=$(( ${#texts[@]} + 2 )) cw ch
      cw=$((width / cols))
      ch=$((height / rows))
      for k in "${!ids[@]}"; do
        # Each word's cells: the line starts after one blank cell.
        local boxes="" col=1 w
        for w in ${texts[$k]}; do
          local len
          len=$(printf '%s' "$w" | wc -m)
          boxes="$boxes${boxes:+;}$((col * cw)),$(((col + len) * cw - 1))"
          col=$((col + len + 1))
        done
        printf '%s\t%s\t%d\t%d\t%s\n' "${ids[$k]}" "$png" $(((k + 1) * ch)) $(((k + 2) * ch - 1)) "$boxes"
      done
    else
      echo "clients.sh: xterm window $prev_job not captured" >&2
    fi
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    rm -f "$script"
    ids=()
    texts=()
  }
  while read_fields; do
    [ "$cl" = xterm ] || continue
    job="${id%-*}"
    [ "$job" != "$prev_job" ] && flush_job
    prev_job="$job"
    j_family="$family" j_smooth="$smooth" j_hint="$hint" j_fore="$fore" j_back="$back" j_band="$band"
    j_underline="$underline" j_size=$((size * scale))
    ids+=("$id")
    texts+=("$words")
  done <"$plan"
  flush_job
  ;;

xcore)
  start_xvfb
  # One window a line: X core fonts through the toolkit's font sets, which
  # draw the line in the locale's encoding (UTF-8).
  n=0
  while read_fields; do
    [ "$cl" = xcore ] || continue
    n=$((n + 1))
    name="hoverlex-xcore-$n"
    png="$out/$id.png"
    captured=no
    for attempt in 1 2; do
      LC_ALL=C.UTF-8 xmessage -name "$name-$attempt" -title "$name-$attempt" -geometry +0+0 -buttons "" \
        -fg "$fore" -bg "$back" -xrm "*international: true" -xrm "*fontSet: $file" -xrm "*borderWidth: 0" \
        -xrm "*Text*bottomMargin: 24" -xrm "*Text*topMargin: 24" -xrm "*Text*leftMargin: 24" \
        -xrm "*Text*rightMargin: 24" -xrm "*Text*displayCaret: false" "$words" >/dev/null 2>&1 &
      xpid=$!
      capture_window "$name-$attempt" "$png" >/dev/null && { captured=yes; break; }
      kill "$xpid" 2>/dev/null || true
      wait "$xpid" 2>/dev/null || true
    done
    if [ "$captured" = yes ]; then
      # The text widget keeps a scroll bar at its left edge: not text.
      convert "$png" -gravity west -chop 20x0 "$png"
      printf '%s\t%s\t\t\t\n' "$id" "$png"
    else
      echo "clients.sh: xmessage window $id not captured" >&2
    fi
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  done <"$plan"
  ;;
*)
  echo "clients.sh: unknown client $client" >&2
  exit 2
  ;;
esac
