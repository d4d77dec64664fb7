#!/usr/bin/env bash
# Draws the program's icons and bitmaps with ImageMagick and writes them as
# XPM, which the Qt layer compiles in. Run it again after a change and check
# the XPM files in; the build does not run it.
#   icon128  the tray icon while started (32 x 32 and 16 x 16)
#   icon129  the tray icon while stopped
#   bmp131   beside the tray menu's About item (16 x 13)
#   bmp149   the maker's picture in the About box (39 x 35)
#   bmp154   the splash picture (735 x 535; the window shows its top-left part)
set -euo pipefail
cd "$(dirname "$0")"
font=DejaVu-Sans-Bold

# A speech bubble with an "H": pale yellow like the popup when started, grey
# when stopped.
icon() {  # name size fill ink
  local name=$1 size=$2 fill=$3 ink=$4
  local s=$((size - 1)) r=$((size / 5)) pt=$((size * 6 / 10))
  convert -size "${size}x${size}" xc:none \
    -fill "$fill" -stroke "#202020" -strokewidth 1 \
    -draw "roundrectangle 0,0 $s,$((s * 8 / 10)) $r,$r" \
    -draw "polygon $((size / 4)),$((s * 8 / 10)) $((size / 2)),$((s * 8 / 10)) $((size / 5)),$s" \
    -stroke none -fill "$ink" -font "$font" -pointsize "$pt" -gravity north \
    -annotate +0+$((size / 20)) "H" \
    -colors 16 "$name.xpm"
}
icon icon128_32 32 "#FFFFE1" "#1040A0"
icon icon128_16 16 "#FFFFE1" "#1040A0"
icon icon129_32 32 "#C8C8C8" "#606060"
icon icon129_16 16 "#C8C8C8" "#606060"

# A small "i" in a circle.
convert -size 16x13 xc:none -fill "#1040A0" -draw "circle 7,6 7,0" \
  -fill white -font "$font" -pointsize 10 -gravity center -annotate +0+0 "i" \
  -colors 16 bmp131.xpm

# The maker's mark: a pointer arrow over a line of text.
convert -size 39x35 xc:"#FFFFE1" -fill "#1040A0" -draw "rectangle 3,24 35,26" \
  -draw "rectangle 3,29 25,31" -fill black -stroke white -strokewidth 1 \
  -draw "polygon 14,2 14,20 18,16 21,22 24,21 21,15 26,15" \
  -colors 16 bmp149.xpm

# The splash: the name and what it does, over a gradient, in its top-left
# 252 x 98 pixels (what the window shows); the rest of the picture is plain.
convert -size 735x535 gradient:"#FFFFE1-#E0E8FF" \
  -fill "#1040A0" -font "$font" -pointsize 30 -annotate +14+40 "Hoverlex" \
  -fill "#303030" -font DejaVu-Sans -pointsize 12 -annotate +16+62 "rest the pointer on a word," \
  -annotate +16+78 "read its translation" \
  -fill "#1040A0" -draw "rectangle 180,16 236,20" \
  -colors 16 bmp154.xpm

# C++ wants const strings.
for f in *.xpm; do
  sed -i 's/^static char \*/static const char* const /' "$f"
done
