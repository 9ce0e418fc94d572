#!/usr/bin/python3
"""Writes the demo instrument's images under resources/images.

- knob.png strip: frames knob1.png .. knob8.png, 32x32, each one flat colour
  (red channel 20 + 28 * frame) so a pixel probe can tell which frame is shown.
- button states: button_off.png and button_on.png, 40x20 with a transparent
  left half.
- mix_button_off.png and mix_button_on.png: the mix buttons' faces, 96x24
  with their corners cut (clear), so a hover tint shows the face's shape.
- skins: dark/panel.png and light/panel.png (flat colours), for "__SKIN__/panel.png".
- logo.svg: a vector picture (a blue square on a red square).
- mark.svg: the product's mark over its name in the about box, a wave on an
  accent-blue rounded square; 20x20, the size the box takes from it.
- link_off.svg and link_on.svg: the part levels' link button, two links
  apart and two links closed, drawn in black (the button draws black in its
  text colour).
- synth/level_bar.png: the master volume's strip under its value, a
  horizontal bar that brightens towards its right end, 144x12 drawn for a
  72x6 place (the bar stretches it up to the value).
- keys/: the bitmap keyboard's folder, info.txt and for each note of C2..F5
  key_up_<note>_bounds_<x>_<xend>.png and key_down_...: white keys are
  notched where black keys sit, black keys are full height and transparent
  below their body, so no key covers another whatever the drawing order.
- drawbars/1.png .. 8.png: the wave drawer's slider knobs, short coloured
  handles with a line across, in the colours organ drawbars use for their
  footages (the page draws the tracks).
- soft keyboard keys (soft_white_up/down, soft_black_up/down) and the
  ribbon's indicator (ribbon_indicator.png).
- synth/motion/pulse1.png .. pulse8.png: the motion panel's pulse, a dot
  whose ring grows and fades, 48x48 drawn for a 24x24 place.
- sliders/mute_on.png: what a part's volume fader shows while its mute
  switch is on, at twice the 18 x 78 it takes: a red plate with a crossed
  speaker, flat in its middle band.
- sliders/seq_on.png and sliders/roll_on.png: what the TOUCH window's SEQ
  fader (18 x 150) and ROLL knob (44 x 44) show while their switch is on, at
  twice their size: the fader a blue plate with a play mark near its top,
  flat in its middle band; the knob its ring lit full in blue around a dark
  cap with a play mark, as the ON buttons light.
- special/joystick1.png .. joystick25.png: the joystick's 5 x 5 grid of
  pictures, 192x192 drawn for a 96x96 place: a plate with a cross and the
  puck at column (frame - 1) % 5, row (frame - 1) // 5; the puck's core is
  flat JOYSTICK_PUCK so a pixel probe can tell where it is.
- browser/banks/Essentials.png, Textures.png and default.png: the bank
  tiles' pictures, 168x168 drawn for an 84x84 place, also the banks row's
  18x18 chips: a light wave on the bank's colour (default: grey, for banks
  without a picture).
- browser/types/<type>.png and default.png: the sound types' pictures in
  the types window, 176x176 drawn for a 44x44 place (up to 200 %): a line
  icon in the browser's accent on a dark plate, so it reads on the tile in
  every state (default: a note, for types without a picture).
- Shared/images/qk8_images/bmp/<size>/instruments/Solvane.png (beside
  resources/, the maker's shared folder): the instrument's picture in the
  preset information window, 104x30 at 100% and scaled for each interface
  size: the two parts' waves, as on the bank tiles, in their accents on the
  panel's plate.
- special/knob_cap1.png (a strip of one frame) and knob_cap_hover.png: the
  hoverable knob's cap, 80x80 drawn for a 40x40 place, and its larger hover picture (112x112, a
  ring of light around the same cap): the cap shows no value, the text
  beside it does.
- keys8/: the eight-position keyboard's folder (C3..C5), info.txt and one
  folder key_<note> per key: white keys upper_pos_<N>_x_<X>.png for their
  eight positions (pressed, the black key on their left pressed, the white
  key on their left pressed: a darker plate, a shade beside the notch, a
  shade down the left edge), black keys pos_1 (up) and pos_2 (down); white
  keys are notched where black keys sit.
Run with Debian's python3-pil: /usr/bin/python3 scripts/make-demo-images.py
"""
import math
import os

from PIL import Image, ImageDraw

KNOB_FRAMES = 8


def knob_colour(frame):
    return (20 + 28 * frame, 40, 200, 255)


KEY_FIRST = 36
KEY_LAST = 77
WHITE_W = 24
BLACK_W = 14
KEY_H = 70
BLACK_H = 42
BLACK_PITCHES = (1, 3, 6, 8, 10)


def white_key(colour, edge, notch_left, notch_right):
    img = Image.new("RGBA", (WHITE_W, KEY_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, WHITE_W - 2, KEY_H - 1), fill=colour)
    draw.rectangle((0, KEY_H - 6, WHITE_W - 2, KEY_H - 1), fill=edge)
    half = BLACK_W // 2
    if notch_left:
        draw.rectangle((0, 0, half, BLACK_H), fill=(0, 0, 0, 0))
    if notch_right:
        draw.rectangle((WHITE_W - half - 1, 0, WHITE_W - 1, BLACK_H), fill=(0, 0, 0, 0))
    return img


def black_key(colour, top):
    img = Image.new("RGBA", (BLACK_W, KEY_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, BLACK_W - 1, BLACK_H - 1), fill=colour)
    draw.rectangle((2, 0, BLACK_W - 3, BLACK_H - 8), fill=top)
    return img


def keys(out):
    folder = os.path.join(out, "keys")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "info.txt"), "w", encoding="utf-8") as f:
        f.write("Demo keyboard C2..F5: %d keys, white %d px, black %d px, height %d px\n"
                % (KEY_LAST - KEY_FIRST + 1, WHITE_W, BLACK_W, KEY_H))
    white = 0
    for note in range(KEY_FIRST, KEY_LAST + 1):
        pitch = note % 12
        if pitch in BLACK_PITCHES:
            x = white * WHITE_W - BLACK_W // 2
            states = (("up", black_key((24, 24, 30, 255), (52, 52, 60, 255))),
                      ("down", black_key((0, 88, 160, 255), (0, 120, 210, 255))))
            width = BLACK_W
        else:
            x = white * WHITE_W
            left = note > KEY_FIRST and (note - 1) % 12 in BLACK_PITCHES
            right = note < KEY_LAST and (note + 1) % 12 in BLACK_PITCHES
            states = (("up", white_key((236, 236, 240, 255), (200, 200, 208, 255), left, right)),
                      ("down", white_key((150, 200, 248, 255), (0, 143, 247, 255), left, right)))
            width = WHITE_W
            white += 1
        for state, img in states:
            img.save(os.path.join(folder, f"key_{state}_{note}_bounds_{x}_{x + width}.png"), optimize=True)


EIGHT_FIRST = 48
EIGHT_LAST = 72
EIGHT_WHITE_W = 40
EIGHT_BLACK_W = 24
EIGHT_H = 160
EIGHT_BLACK_H = 100


def eight_white_key(position, notch_left, notch_right):
    pressed = position & 1
    black_left = position & 2
    white_left = position & 4
    img = Image.new("RGBA", (EIGHT_WHITE_W, EIGHT_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    face = (150, 200, 248, 255) if pressed else (236, 236, 240, 255)
    lip = (0, 143, 247, 255) if pressed else (200, 200, 208, 255)
    # A pressed key sinks: its lip is thinner.
    lip_h = 6 if pressed else 12
    draw.rectangle((0, 0, EIGHT_WHITE_W - 3, EIGHT_H - 1), fill=face)
    draw.rectangle((0, EIGHT_H - lip_h, EIGHT_WHITE_W - 3, EIGHT_H - 1), fill=lip)
    if white_left:
        draw.rectangle((0, 0, 3, EIGHT_H - lip_h - 1), fill=(176, 180, 192, 255))
    half = EIGHT_BLACK_W // 2
    if notch_left:
        draw.rectangle((0, 0, half, EIGHT_BLACK_H), fill=(0, 0, 0, 0))
        if black_left:
            draw.rectangle((half + 1, 0, half + 4, EIGHT_BLACK_H + 4), fill=(120, 150, 190, 255))
    if notch_right:
        draw.rectangle((EIGHT_WHITE_W - half - 2, 0, EIGHT_WHITE_W - 1, EIGHT_BLACK_H), fill=(0, 0, 0, 0))
    return img


def eight_black_key(pressed):
    img = Image.new("RGBA", (EIGHT_BLACK_W, EIGHT_BLACK_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    body, top = ((0, 88, 160, 255), (0, 120, 210, 255)) if pressed else ((24, 24, 30, 255), (56, 56, 64, 255))
    draw.rectangle((0, 0, EIGHT_BLACK_W - 1, EIGHT_BLACK_H - 1), fill=body)
    draw.rectangle((3, 0, EIGHT_BLACK_W - 4, EIGHT_BLACK_H - (8 if pressed else 14)), fill=top)
    return img


def eight_keys(out):
    folder = os.path.join(out, "keys8")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "info.txt"), "w", encoding="utf-8") as f:
        f.write("Eight-position keyboard C3..C5: %d keys, white %d px, black %d px, height %d px\n"
                % (EIGHT_LAST - EIGHT_FIRST + 1, EIGHT_WHITE_W, EIGHT_BLACK_W, EIGHT_H))
    white = 0
    for note in range(EIGHT_FIRST, EIGHT_LAST + 1):
        key = os.path.join(folder, f"key_{note}")
        os.makedirs(key, exist_ok=True)
        if note % 12 in BLACK_PITCHES:
            x = white * EIGHT_WHITE_W - EIGHT_BLACK_W // 2
            for position in (1, 2):
                eight_black_key(position == 2).save(os.path.join(key, f"pos_{position}_x_{x}.png"), optimize=True)
            continue
        x = white * EIGHT_WHITE_W
        left = note > EIGHT_FIRST and (note - 1) % 12 in BLACK_PITCHES
        right = note < EIGHT_LAST and (note + 1) % 12 in BLACK_PITCHES
        for position in range(1, 9):
            eight_white_key(position - 1, left, right).save(
                os.path.join(key, f"upper_pos_{position}_x_{x}.png"), optimize=True)
        white += 1


def soft_keys(out):
    for name, colour, size in (("soft_white_up", (236, 236, 240, 255), (24, 120)),
                               ("soft_white_down", (150, 200, 248, 255), (24, 120)),
                               ("soft_black_up", (24, 24, 30, 255), (14, 72)),
                               ("soft_black_down", (0, 110, 200, 255), (14, 72))):
        img = Image.new("RGBA", size, colour)
        ImageDraw.Draw(img).rectangle((0, size[1] - 4, size[0] - 1, size[1] - 1),
                                      fill=tuple(max(0, c - 40) for c in colour[:3]) + (255,))
        img.save(os.path.join(out, name + ".png"), optimize=True)
    img = Image.new("RGBA", (12, 40), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((1, 0, 10, 39), radius=4, fill=(0, 143, 247, 255))
    img.save(os.path.join(out, "ribbon_indicator.png"), optimize=True)


DRAWBAR_COLOURS = [(120, 62, 40), (120, 62, 40), (236, 236, 240), (236, 236, 240),
                   (24, 24, 30), (236, 236, 240), (24, 24, 30), (236, 236, 240)]


def drawbars(out):
    folder = os.path.join(out, "drawbars")
    os.makedirs(folder, exist_ok=True)
    for number, colour in enumerate(DRAWBAR_COLOURS, start=1):
        # A short knob: the page draws the bar's track, so the knob sits
        # where the pointer puts it.
        img = Image.new("RGBA", (18, 14), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, 17, 13), radius=1, fill=colour + (255,), outline=(10, 10, 12, 255))
        draw.line((3, 7, 14, 7), fill=(10, 10, 12, 255), width=1)
        img.save(os.path.join(folder, f"{number}.png"), optimize=True)


PULSE_FRAMES = 8


def pulse(out):
    folder = os.path.join(out, "synth", "motion")
    os.makedirs(folder, exist_ok=True)
    for frame in range(1, PULSE_FRAMES + 1):
        img = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        radius = 6 + 2.4 * frame
        alpha = int(255 * (1.0 - (frame - 1) / PULSE_FRAMES))
        draw.ellipse((24 - radius, 24 - radius, 24 + radius, 24 + radius), outline=(46, 155, 255, alpha), width=3)
        draw.ellipse((17, 17, 31, 31), fill=(232, 236, 244, 255))
        img.save(os.path.join(folder, f"pulse{frame}.png"), optimize=True)


def slider_switches(out):
    folder = os.path.join(out, "sliders")
    os.makedirs(folder, exist_ok=True)
    w, h = 36, 156
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, w - 1, h - 1), radius=6, fill=(150, 34, 40, 255), outline=(230, 80, 80, 255),
                           width=2)
    # A speaker with a cross near the top; the middle band stays flat.
    cx, cy = w // 2 - 3, 22
    light = (244, 236, 236, 255)
    draw.polygon([(cx - 9, cy - 4), (cx - 4, cy - 4), (cx + 2, cy - 10), (cx + 2, cy + 10), (cx - 4, cy + 4),
                  (cx - 9, cy + 4)], fill=light)
    draw.line((cx + 5, cy - 5, cx + 13, cy + 5), fill=light, width=3)
    draw.line((cx + 5, cy + 5, cx + 13, cy - 5), fill=light, width=3)
    img.save(os.path.join(folder, "mute_on.png"), optimize=True)
    running_switches(folder)


def play_mark(draw, cx, cy, size, colour):
    draw.polygon([(cx - size * 0.8, cy - size), (cx + size, cy), (cx - size * 0.8, cy + size)], fill=colour)


def running_switches(folder):
    on, edge, light = (30, 99, 181, 255), (46, 155, 255, 255), (232, 236, 244, 255)
    w, h = 36, 300
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, w - 1, h - 1), radius=6, fill=on, outline=edge, width=2)
    play_mark(draw, w / 2, 22, 8, light)
    img.save(os.path.join(folder, "seq_on.png"), optimize=True)
    side = 88
    img = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    # The knob's ring at radius 0.92 and thickness 0.16 of its half side.
    outer = side / 2 * 0.92
    draw.ellipse((side / 2 - outer, side / 2 - outer, side / 2 + outer, side / 2 + outer), fill=edge)
    inner = outer * (1 - 0.16 * 2)
    draw.ellipse((side / 2 - inner, side / 2 - inner, side / 2 + inner, side / 2 + inner), fill=(21, 23, 27, 255))
    play_mark(draw, side / 2 + 2, side / 2, 10, light)
    img.save(os.path.join(folder, "roll_on.png"), optimize=True)


def link_pictures(out):
    for name, first, second, what in (("link_off", 4, 19, "Two links apart: each part level moves alone."),
                                      ("link_on", 6, 15, "Two closed links: the part levels move together.")):
        width = 11 if name == "link_off" else 13
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    f'<!-- {what} Black takes the button\'s text colour. -->\n'
                    '<svg xmlns="http://www.w3.org/2000/svg" width="34" height="18" viewBox="0 0 34 18">\n')
            for x in (first, second):
                f.write(f'  <rect x="{x}" y="5" width="{width}" height="8" rx="4" ry="4" fill="none" '
                        'stroke="#000000" stroke-width="2"/>\n')
            f.write('</svg>\n')


def mix_buttons(out):
    for name, colour in (("mix_button_off", (42, 45, 53, 255)), ("mix_button_on", (30, 99, 181, 255))):
        img = Image.new("RGBA", (96, 24), (0, 0, 0, 0))
        for y in range(24):
            for x in range(96):
                if min(x, 95 - x) + min(y, 23 - y) >= 3:
                    img.putpixel((x, y), colour)
        img.save(os.path.join(out, name + ".png"), optimize=True)


def level_bar(out):
    folder = os.path.join(out, "synth")
    os.makedirs(folder, exist_ok=True)
    w, h = 144, 12
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for x in range(w):
        t = x / (w - 1)
        colour = (int(20 + 26 * t), int(60 + 95 * t), int(120 + 135 * t), 255)
        draw.line((x, 1, x, h - 2), fill=colour)
    draw.line((0, 0, w - 1, 0), fill=(140, 200, 255, 255))
    img.save(os.path.join(folder, "level_bar.png"), optimize=True)


JOYSTICK_SIDE = 5
JOYSTICK_SIZE = 192
JOYSTICK_PUCK = (0, 143, 247, 255)


def joystick(out):
    folder = os.path.join(out, "special")
    os.makedirs(folder, exist_ok=True)
    size, margin = JOYSTICK_SIZE, 36
    span = (size - 2 * margin) / (JOYSTICK_SIDE - 1)
    for frame in range(1, JOYSTICK_SIDE * JOYSTICK_SIDE + 1):
        column, row = (frame - 1) % JOYSTICK_SIDE, (frame - 1) // JOYSTICK_SIDE
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=18, fill=(27, 29, 36, 255),
                               outline=(58, 62, 74, 255), width=3)
        for k in range(JOYSTICK_SIDE):
            p = margin + k * span
            shade = (70, 76, 92, 255) if k == JOYSTICK_SIDE // 2 else (40, 43, 53, 255)
            draw.line((margin, p, size - margin, p), fill=shade, width=2)
            draw.line((p, margin, p, size - margin), fill=shade, width=2)
        x, y = margin + column * span, margin + row * span
        draw.line((size / 2, size / 2, x, y), fill=(0, 96, 170, 255), width=6)
        draw.ellipse((x - 24, y - 24, x + 24, y + 24), fill=(0, 70, 128, 255))
        draw.ellipse((x - 18, y - 18, x + 18, y + 18), fill=JOYSTICK_PUCK)
        img.save(os.path.join(folder, f"joystick{frame}.png"), optimize=True)


BANK_PICTURES = {"Essentials": (30, 99, 181, 255), "Textures": (170, 86, 200, 255), "default": (96, 102, 116, 255)}


def bank_pictures(out):
    # One picture serves the bank's tile and its chip in the banks row (the
    # two views share it), so it reads at 18 pixels as at 84: the bank's
    # colour with a light wave.
    folder = os.path.join(out, "browser", "banks")
    os.makedirs(folder, exist_ok=True)
    size = 168
    for name, colour in BANK_PICTURES.items():
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=30, fill=colour)
        light = tuple(min(255, int(c * 0.45 + 140)) for c in colour[:3]) + (255,)
        points = [(x, size / 2 + 22 * math.sin(x / 22.0)) for x in range(18, size - 17, 4)]
        draw.line(points, fill=light, width=12, joint="curve")
        img.save(os.path.join(folder, name + ".png"), optimize=True)


TYPE_ACCENT = (46, 155, 255, 255)
TYPE_PLATE = (22, 24, 29, 255)


def type_pictures(out):
    # Drawn four times larger and scaled down: PIL's lines have no smoothing.
    folder = os.path.join(out, "browser", "types")
    os.makedirs(folder, exist_ok=True)
    size = 176
    big = size * 4
    u = big / 44.0  # one interface pixel of the 44 x 44 place
    w = int(2.5 * u)

    def sine(draw, x0, x1, yc, amp, period):
        pts = [(x, yc - amp * math.sin((x - x0) / period * 2 * math.pi)) for x in range(int(x0), int(x1) + 1, 4)]
        draw.line(pts, fill=TYPE_ACCENT, width=w, joint="curve")

    def bass(d):
        sine(d, 9 * u, 35 * u, 22 * u, 8 * u, 26 * u)

    def lead(d):
        d.line([(8 * u, 30 * u), (18 * u, 14 * u), (18 * u, 30 * u), (28 * u, 14 * u), (28 * u, 30 * u),
                (36 * u, 17 * u)], fill=TYPE_ACCENT, width=w, joint="curve")

    def pad(d):
        sine(d, 8 * u, 36 * u, 17 * u, 3 * u, 28 * u)
        sine(d, 8 * u, 36 * u, 27 * u, 3 * u, 28 * u)

    def keys(d):
        d.rounded_rectangle((9 * u, 12 * u, 35 * u, 32 * u), radius=2 * u, outline=TYPE_ACCENT, width=w)
        for x in (17.7, 26.3):
            d.line([(x * u, 12 * u), (x * u, 32 * u)], fill=TYPE_ACCENT, width=w)
        for x in (17.7, 26.3):
            d.rectangle(((x - 2.5) * u, 12 * u, (x + 2.5) * u, 23 * u), fill=TYPE_ACCENT)

    def electric_piano(d):
        for i, top in enumerate((13, 17, 11, 19, 15)):
            x = (12 + 5 * i) * u
            d.line([(x, top * u), (x, 26 * u)], fill=TYPE_ACCENT, width=w)
        d.line([(9 * u, 31 * u), (35 * u, 31 * u)], fill=TYPE_ACCENT, width=w)

    def organ(d):
        for i, top in enumerate((18, 13, 9, 13, 18)):
            x0 = (10 + 5 * i) * u
            d.rounded_rectangle((x0, top * u, x0 + 4 * u, 33 * u), radius=1.5 * u, outline=TYPE_ACCENT, width=w)

    def strings(d):
        for x in (15, 20, 25, 30):
            d.line([(x * u, 9 * u), (x * u, 35 * u)], fill=TYPE_ACCENT, width=w)
        d.line([(10 * u, 31 * u), (35 * u, 17 * u)], fill=TYPE_ACCENT, width=w)

    def brass(d):
        d.line([(8 * u, 20 * u), (24 * u, 20 * u)], fill=TYPE_ACCENT, width=w)
        d.line([(8 * u, 24 * u), (24 * u, 24 * u)], fill=TYPE_ACCENT, width=w)
        d.polygon([(24 * u, 20 * u), (35 * u, 12 * u), (35 * u, 32 * u), (24 * u, 24 * u)], outline=TYPE_ACCENT,
                  width=w)

    def sequence(d):
        for i, top in enumerate((20, 14, 24, 17)):
            x0 = (9 + 7 * i) * u
            d.rectangle((x0, top * u, x0 + 5 * u, 32 * u), outline=TYPE_ACCENT, width=w)

    def vocal(d):
        d.rounded_rectangle((18 * u, 8 * u, 26 * u, 24 * u), radius=4 * u, outline=TYPE_ACCENT, width=w)
        d.arc((13 * u, 13 * u, 31 * u, 29 * u), start=0, end=180, fill=TYPE_ACCENT, width=w)
        d.line([(22 * u, 29 * u), (22 * u, 35 * u)], fill=TYPE_ACCENT, width=w)
        d.line([(17 * u, 35 * u), (27 * u, 35 * u)], fill=TYPE_ACCENT, width=w)

    def note(d):
        d.ellipse((12 * u, 26 * u, 21 * u, 33 * u), fill=TYPE_ACCENT)
        d.line([(20 * u, 29 * u), (20 * u, 10 * u), (31 * u, 14 * u)], fill=TYPE_ACCENT, width=w, joint="curve")

    icons = {"Bass": bass, "Lead": lead, "Pad": pad, "Keys": keys, "Electric Piano": electric_piano,
             "Organ": organ, "Strings": strings, "Brass & Winds": brass, "Sequence": sequence, "Vocal": vocal,
             "default": note}
    for name, icon in icons.items():
        img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, big - 1, big - 1), radius=6 * u, fill=TYPE_PLATE)
        icon(draw)
        img.resize((size, size), Image.LANCZOS).save(os.path.join(folder, name + ".png"), optimize=True)


def knob_cap(draw, centre, radius):
    # A solid cap with a lit rim and a grip ring, read as a knob at 40 pixels
    # (a ring of short ticks read as a dotted circle).
    draw.ellipse((centre - radius, centre - radius, centre + radius, centre + radius), fill=(52, 56, 66, 255),
                 outline=(120, 126, 140, 255), width=3)
    inner = radius * 0.72
    draw.ellipse((centre - inner, centre - inner, centre + inner, centre + inner), fill=(70, 75, 88, 255),
                 outline=(36, 39, 46, 255), width=2)
    dot = radius * 0.14
    draw.ellipse((centre - dot, centre - dot, centre + dot, centre + dot), fill=(150, 156, 170, 255))


def hover_knob(out):
    folder = os.path.join(out, "special")
    os.makedirs(folder, exist_ok=True)
    img = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    knob_cap(ImageDraw.Draw(img), 40, 38)
    img.save(os.path.join(folder, "knob_cap1.png"), optimize=True)
    img = Image.new("RGBA", (112, 112), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for k in range(8):
        r = 55 - k
        draw.ellipse((56 - r, 56 - r, 56 + r, 56 + r), outline=(232, 236, 244, 20 + 14 * k), width=2)
    knob_cap(draw, 56, 46)
    img.save(os.path.join(folder, "knob_cap_hover.png"), optimize=True)


SHOT_SIZES = {"75%": 0.75, "100%": 1.0, "125%": 1.25, "150%": 1.5, "200%": 2.0}
PART_ACCENTS = ((232, 163, 61, 255), (46, 196, 182, 255))


def beauty_shot(root):
    for folder, scale in SHOT_SIZES.items():
        out = os.path.join(root, "Shared", "images", "qk8_images", "bmp", folder, "instruments")
        os.makedirs(out, exist_ok=True)
        # Drawn four times larger, then reduced: smooth edges at every size.
        w, h = round(104 * scale), round(30 * scale)
        big = 4
        img = Image.new("RGBA", (w * big, h * big), (0, 0, 0, 0))
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, w * big - 1, h * big - 1), radius=6 * scale * big, fill=(17, 16, 21, 255))
        for part, colour in enumerate(PART_ACCENTS):
            phase = part * math.pi
            points = [(x, h * big / 2 + 8 * scale * big * math.sin(x / (9.0 * scale * big) + phase))
                      for x in range(int(8 * scale * big), int((w - 8 * scale) * big), 2)]
            draw.line(points, fill=colour, width=max(2, int(2.5 * scale * big)), joint="curve")
        img.resize((w, h), Image.LANCZOS).save(os.path.join(out, "Solvane.png"), optimize=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "resources", "images")
    os.makedirs(out, exist_ok=True)
    for frame in range(1, KNOB_FRAMES + 1):
        Image.new("RGBA", (32, 32), knob_colour(frame)).save(os.path.join(out, f"knob{frame}.png"), optimize=True)
    for name, colour in (("button_off", (60, 60, 70, 255)), ("button_on", (0, 143, 247, 255))):
        img = Image.new("RGBA", (40, 20), (0, 0, 0, 0))
        img.paste(Image.new("RGBA", (20, 20), colour), (20, 0))
        img.save(os.path.join(out, name + ".png"), optimize=True)
    for skin, colour in (("dark", (17, 16, 21, 255)), ("light", (209, 209, 209, 255))):
        os.makedirs(os.path.join(out, skin), exist_ok=True)
        Image.new("RGBA", (16, 16), colour).save(os.path.join(out, skin, "panel.png"), optimize=True)
    with open(os.path.join(out, "logo.svg"), "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">\n'
                '  <rect x="0" y="0" width="20" height="20" fill="#ff0000"/>\n'
                '  <rect x="5" y="5" width="10" height="10" fill="#0000ff"/>\n'
                '</svg>\n')
    with open(os.path.join(out, "mark.svg"), "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">\n'
                '  <rect x="0" y="0" width="20" height="20" rx="4" fill="#2E9BFF"/>\n'
                '  <path d="M4 10 C6 3.5, 8 3.5, 10 10 S14 16.5, 16 10" fill="none" stroke="#FFFFFF"'
                ' stroke-width="2" stroke-linecap="round"/>\n'
                '</svg>\n')
    link_pictures(out)
    mix_buttons(out)
    level_bar(out)
    keys(out)
    eight_keys(out)
    soft_keys(out)
    drawbars(out)
    pulse(out)
    slider_switches(out)
    joystick(out)
    bank_pictures(out)
    type_pictures(out)
    hover_knob(out)
    beauty_shot(root)


if __name__ == "__main__":
    main()
