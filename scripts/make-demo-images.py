#!/usr/bin/python3
"""Writes the demo instrument's images under resources/images.

- knob.png strip: frames knob1.png .. knob8.png, 32x32, each one flat colour
  (red channel 20 + 28 * frame) so a pixel probe can tell which frame is shown.
- button states: button_off.png and button_on.png, 40x20 with a transparent
  left half.
- skins: dark/panel.png and light/panel.png (flat colours), for "__SKIN__/panel.png".
- logo.svg: a vector picture (a blue square on a red square).
Run with Debian's python3-pil: /usr/bin/python3 scripts/make-demo-images.py
"""
import os

from PIL import Image

KNOB_FRAMES = 8


def knob_colour(frame):
    return (20 + 28 * frame, 40, 200, 255)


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


if __name__ == "__main__":
    main()
