#!/usr/bin/env bash
# Draws the demo instrument's knob strip and fader pieces (ImageMagick).
#   scripts/make-demo-images.sh [out-folder]   (default: resources/images/synth)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/resources/images/synth}
mkdir -p "$out"
frames=64
size=56
c=$((size / 2))
for ((i = 1; i <= frames; ++i)); do
  # Value 0 points down-left, 1 down-right; the arc lights up to the value.
  # Arcs are open SVG paths (an ellipse primitive would close them with a chord).
  read -r sx sy ex ey large px py lit < <(awk -v i="$i" -v n="$frames" -v c="$c" 'BEGIN {
      v = (i - 1) / (n - 1); a = 135 + 270 * v; d = 3.14159265 / 180;
      printf "%.2f %.2f %.2f %.2f %d %.2f %.2f %d\n", c + 23 * cos(135 * d), c + 23 * sin(135 * d),
             c + 23 * cos(a * d), c + 23 * sin(a * d), (a - 135 > 180), c + 15 * cos(a * d), c + 15 * sin(a * d),
             (i > 1) }')
  track="M $sx,$sy A 23,23 0 1,1 $(awk -v c="$c" 'BEGIN { printf "%.2f,%.2f", c + 23 * cos(405 * 3.14159265 / 180), c + 23 * sin(405 * 3.14159265 / 180) }')"
  args=(-fill none -stroke '#3A3D46' -strokewidth 4 -draw "path '$track'")
  if [ "$lit" = 1 ]; then
    args+=(-stroke '#2E9BFF' -draw "path 'M $sx,$sy A 23,23 0 $large,1 $ex,$ey'")
  fi
  convert -size ${size}x${size} xc:none "${args[@]}" \
    -stroke '#0E0F12' -strokewidth 1 -fill '#23252B' -draw "circle $c,$c $c,$((c - 19))" \
    -stroke '#E8ECF4' -strokewidth 3 -draw "line $c,$c $px,$py" \
    "PNG32:$out/dial$i.png"
done
# Fader cap: 40 x 16 with a centre line.
convert -size 40x16 xc:none -fill '#C9CED8' -stroke '#5A5F6B' -draw "roundrectangle 0,0 39,15 3,3" \
  -stroke '#2E9BFF' -strokewidth 2 -draw "line 3,8 36,8" "PNG32:$out/fader_cap.png"
