#!/usr/bin/env bash
# Draws the demo instrument's knob strip and fader pieces (ImageMagick).
#   scripts/make-demo-images.sh [out-folder]   (default: resources/images/synth)
# Pictures are drawn at twice the size they take in the interface (56 x 56
# knobs, a 40 x 16 fader cap), so the editor stays sharp up to 200 %.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/resources/images/synth}
mkdir -p "$out"
frames=64
k=2                    # pixels per interface unit
size=$((56 * k))
c=$((size / 2))

# A ring sector from angle a0 to a1 (degrees, clockwise from 3 o'clock) as a
# filled polygon: stroked arcs and polylines are closed with a chord by
# ImageMagick, which drew a flat bar under the knob.
sector() {
  awk -v c="$c" -v r0="$1" -v r1="$2" -v a0="$3" -v a1="$4" 'BEGIN {
      d = 3.14159265 / 180; n = int((a1 - a0) / 2) + 1; if (n < 2) n = 2;
      for (i = 0; i <= n; ++i) { a = a0 + (a1 - a0) * i / n; printf "%.2f,%.2f ", c + r1 * cos(a * d), c + r1 * sin(a * d) }
      for (i = n; i >= 0; --i) { a = a0 + (a1 - a0) * i / n; printf "%.2f,%.2f ", c + r0 * cos(a * d), c + r0 * sin(a * d) }
  }'
}

# A round end of the arc at an angle: "circle" arguments.
cap() {
  awk -v c="$c" -v r="$((23 * k))" -v w="$((2 * k))" -v a="$1" 'BEGIN {
      d = 3.14159265 / 180; x = c + r * cos(a * d); y = c + r * sin(a * d);
      printf "circle %.2f,%.2f %.2f,%.2f", x, y, x + w, y }'
}

track=$(sector $((21 * k)) $((25 * k)) 135 405)
for ((i = 1; i <= frames; ++i)); do
  # Value 0 points down-left, 1 down-right; the arc lights up to the value.
  read -r angle px py < <(awk -v i="$i" -v n="$frames" -v c="$c" -v k="$k" 'BEGIN {
      v = (i - 1) / (n - 1); a = 135 + 270 * v; d = 3.14159265 / 180;
      printf "%.3f %.2f %.2f\n", a, c + 15 * k * cos(a * d), c + 15 * k * sin(a * d) }')
  args=(-stroke none -fill '#3A3D46' -draw "polygon $track" -draw "$(cap 135)" -draw "$(cap 405)")
  if ((i > 1)); then
    args+=(-fill '#2E9BFF' -draw "polygon $(sector $((21 * k)) $((25 * k)) 135 "$angle")" -draw "$(cap 135)"
           -draw "$(cap "$angle")")
  fi
  convert -size ${size}x${size} xc:none "${args[@]}" \
    -stroke '#0E0F12' -strokewidth $k -fill '#23252B' -draw "circle $c,$c $c,$((c - 19 * k))" \
    -stroke '#E8ECF4' -strokewidth $((3 * k)) -draw "line $c,$c $px,$py" \
    "PNG32:$out/dial$i.png"
done
# Fader cap: 40 x 16 units with a centre line.
convert -size $((40 * k))x$((16 * k)) xc:none -fill '#C9CED8' -stroke '#5A5F6B' -strokewidth $k \
  -draw "roundrectangle $k,$k $((40 * k - k)),$((16 * k - k)) $((3 * k)),$((3 * k))" \
  -stroke '#2E9BFF' -strokewidth $((2 * k)) -draw "line $((3 * k)),$((8 * k)) $((37 * k)),$((8 * k))" \
  "PNG32:$out/fader_cap.png"
# Digit strip for the transpose display: frames 0-9 the digits, 10 a dash
# (the sign, and zero's centre mark), 11 a blank of the same size. Drawn at
# the interface's size: the digit display sizes its glyphs by the blank's
# height against its own (22 units).
dw=14 dh=22
for ((i = 0; i <= 11; ++i)); do
  glyph=$i
  ((i == 10)) && glyph="-"
  ((i == 11)) && glyph=""
  convert -size ${dw}x${dh} xc:none -font Inter-Semi-Bold -pointsize 21 -fill '#7FD0FF' -gravity center \
    -annotate +0+0 "$glyph" "PNG32:$out/digit$i.png"
done
# Key-range markers: a 10 x 64 bar at the zone's end with a grip at the top
# (where a marker is picked), the start's grip pointing into the zone (right),
# the stop's mirrored. Drawn at the interface's size: the range selector
# stretches a marker over its own height at the picture's width.
mw=10 mh=64
convert -size ${mw}x${mh} xc:none -fill '#E8A33D' -draw "rectangle 0,0 2,$((mh - 1))" \
  -draw "polygon 0,0 $((mw - 1)),0 $((mw - 1)),6 3,14 0,14" "PNG32:$out/range_start.png"
convert "PNG32:$out/range_start.png" -flop "PNG32:$out/range_stop.png"
