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
draw() { # file width height path
  convert -size "$2x$3" xc:none -stroke "$colour" -strokewidth "$width" -fill none -draw "$4" "$out/$1"
}
draw cable_in1.png 40 34 "path 'M 2,2 C 2,30 20,30 38,30'"
for k in 1 2 3 4; do
  w=$((k * slot))
  draw "cable_link$k.png" "$w" 26 "path 'M 2,24 C $((w / 3)),2 $((2 * w / 3)),2 $((w - 2)),24'"
done
for k in 1 2 3 4 5; do
  draw "cable_out$k.png" 60 30 "path 'M 2,26 C 20,26 40,4 58,4'"
  draw "cable_directout$k.png" 60 30 "path 'M 2,26 L 58,26'"
done
draw cable_nostomp.png 200 20 "path 'M 2,10 L 198,10'"
draw cable_nostompdirect.png 200 20 "path 'M 2,10 C 60,2 140,18 198,10'"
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
