#!/usr/bin/env bash
# Draws the pedal board's cable pictures (resources/images/effects/) with
# ImageMagick: an input hook, links spanning 1 to 4 slots, outputs and the
# cables of an empty board. Run from the clone; the pictures are checked in.
set -euo pipefail
out=resources/images/effects
mkdir -p "$out"
colour='#E8A33D'
width=4
slot=130
# A cubic curve as straight pieces: ImageMagick 6 strokes a curved open path
# as a closed outline (a chord under every arc).
curve() { # file width height x0 y0 x1 y1 x2 y2 x3 y3
  local file=$1 w=$2 h=$3
  shift 3
  local pieces=()
  mapfile -t pieces < <(python3 -c "
import sys
x0, y0, x1, y1, x2, y2, x3, y3 = map(float, sys.argv[1:])
def at(t):
    u = 1 - t
    return (u**3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t**3 * x3,
            u**3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t**3 * y3)
way = [at(i / 24) for i in range(25)]
for (a, b), (c, d) in zip(way, way[1:]):
    print(f'-draw\nline {a:.1f},{b:.1f} {c:.1f},{d:.1f}')" "$@")
  convert -size "${w}x${h}" xc:none -stroke "$colour" -strokewidth "$width" -fill "$colour" "${pieces[@]}" \
    "PNG32:$out/$file"
}
# The input: a plug into the left side of the chain's first pedal, low
# enough to lie wholly behind the board's own pedal (placed at its left
# edge), so that only a pedal in a later slot shows it, in the gap before it.
convert -size 40x34 xc:none -stroke "$colour" -strokewidth "$width" -draw "line 0,24 14,24" \
  -strokewidth 1 -fill "$colour" -draw "roundrectangle 4,19 13,29 2,2" "PNG32:$out/cable_in1.png"
for k in 1 2 3 4; do
  w=$((k * slot))
  curve "cable_link$k.png" "$w" 26 2 24 $((w / 3)) 2 $((2 * w / 3)) 2 $((w - 2)) 24
done
# The output cables leave the last pedal of the chain (position k - 1) at
# the top and run along the board to its output at the right end. The board
# shows them at a fixed place, 20 x 10 pixels larger than the picture, from
# the first pedal's middle (45, 5 on a 712-pixel board): the pictures are
# drawn in those stretched coordinates. The direct output is dashed.
out_w=640
out_h=50
for k in 1 2 3 4 5; do
  # Straight pieces along the curve and the run: ImageMagick 6 strokes a
  # curved or long open path as a hollow outline. "s" pieces make the
  # output, "d" pieces (dashes along the same way) the direct output.
  mapfile -t pieces < <(python3 -c "
import math
o = $k - 1
sx, sy = ($out_w + 20) / $out_w, ($out_h + 10) / $out_h
start, top = 130 * o + 55, 14
pts = [(start, 52), (start, top + 6), (start + 20, top), (start + 40, top)]
def bez(t):
    u = 1 - t
    return tuple(u**3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t**3 * d for a, b, c, d in zip(*pts))
way = [bez(i / 16) for i in range(17)] + [(700, top)]
def img(x, y): return f'{(x - 45) / sx:.1f},{(y - 5) / sy:.1f}'
for (x0, y0), (x1, y1) in zip(way, way[1:]):
    print(f's line {img(x0, y0)} {img(x1, y1)}')
# Dashes of 10 pixels with gaps of 6, measured along the way.
run, on = 0.0, True
for (x0, y0), (x1, y1) in zip(way, way[1:]):
    length = math.hypot(x1 - x0, y1 - y0)
    at = 0.0
    while at < length:
        step = min(length - at, (10 if on else 6) - run)
        if on:
            a, b = at / length, (at + step) / length
            print(f'd line {img(x0 + a * (x1 - x0), y0 + a * (y1 - y0))} {img(x0 + b * (x1 - x0), y0 + b * (y1 - y0))}')
        at += step
        run += step
        if run >= (10 if on else 6):
            run, on = 0.0, not on")
  solid=()
  dashes=()
  for piece in "${pieces[@]}"; do
    case "$piece" in
      s\ *) solid+=(-draw "${piece#s }") ;;
      d\ *) dashes+=(-draw "${piece#d }") ;;
    esac
  done
  convert -size "${out_w}x${out_h}" xc:none -stroke "$colour" -strokewidth "$width" -fill "$colour" \
    "${solid[@]}" "PNG32:$out/cable_out$k.png"
  convert -size "${out_w}x${out_h}" xc:none -stroke "$colour" -strokewidth "$width" -fill "$colour" \
    "${dashes[@]}" "PNG32:$out/cable_directout$k.png"
done
curve cable_nostomp.png 200 20 2 10 66 10 132 10 198 10
curve cable_nostompdirect.png 200 20 2 10 60 2 140 18 198 10
# The matrix's cells, 20 x 20: a lit disc and an unlit ring.
convert -size 20x20 xc:none -fill '#2E9BFF' -stroke '#E8ECF4' -strokewidth 1 -draw "circle 10,10 10,2" \
  "$out/matrix_cellOn.png"
convert -size 20x20 xc:none -fill '#26282F' -stroke '#6B7280' -strokewidth 2 -draw "circle 10,10 10,3" \
  "$out/matrix_cellOff.png"
# The gate buttons' faces (74 x 22): their own switch off and on, and, while a
# gate switches their effect, open (a dark orange face) or shut (a near-black
# one), both ringed in the modulation orange. A gated button is disabled and
# veiled at half its brightness, so its label stays readable on these faces.
face() { # file fill stroke
  convert -size 74x22 xc:none -fill "$2" -stroke "$3" -strokewidth 2 -draw "roundrectangle 1,1 72,20 4,4" "$out/$1"
}
face gate_off.png '#32353D' '#32353D'
face gate_on.png '#1E63B5' '#1E63B5'
face gate_assigned_on.png '#4A2600' '#E88723'
face gate_assigned_off.png '#15161A' '#E88723'
