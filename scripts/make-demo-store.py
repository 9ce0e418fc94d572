#!/usr/bin/env python3
"""Writes the demo sound store's catalogue folder: "catalogue.json", one
archive "packs/<product id>.zip" per pack and "icons/<product id>.png".

    python3 scripts/make-demo-store.py OUT_FOLDER [--with-refused-pack]

Each pack holds new presets of the demo instrument, made with the factory
presets' writer, in a bank named like the pack (the store lists a pack's
presets by their bank): "Presets/<pack>.json" and
"Presets/Solvane X3/Factory/<pack>/<preset>". Archives are written in a
fixed order with a fixed date, so the output is reproducible. With
--with-refused-pack a pack whose archive holds a "../" entry is added, for
the tests that check it is refused.
"""

import importlib.util
import json
import math
import os
import shutil
import struct
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATE = (2026, 1, 1, 12, 0, 0)


def load_preset_writer():
    found = importlib.util.spec_from_file_location(
        "factory_presets", os.path.join(ROOT, "scripts", "make-factory-presets.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


# Product id, name, price, base price, discount, offer label, free,
# currently free, baseline, description, designer, presets (name, type,
# subtype, styles, characteristics, comment, values).
PACKS = [
    (101, "Night Keys", "Free", "Free", "", "", True, False, "Soft keys for late sessions",
     "Three mellow keyboard sounds made from the demo engine's oscillators.", "L. Brandt", [
         ("Midnight EP", "Electric Piano", "Classic EP", ["Warm", "Soft"], ["Analog"],
          "Rounded tines with a slow tremolo.",
          dict(osc1_wave="Triangle", osc2_wave="Sine", osc2_coarse=12, osc2_level=0.4, filter_cutoff=2200,
               amp_attack=0.004, amp_decay=1.6, amp_sustain=0.3, amp_release=0.5, lfo_rate=4.5,
               lfo_to_amp=0.2, part_volume=-3)),
         ("Lantern Bells", "Keys", "Bells", ["Bright", "Clean"], ["Short"],
          "Glassy bells that ring out.",
          dict(osc1_wave="Sine", osc2_wave="Triangle", osc2_coarse=19, osc2_level=0.5, filter_cutoff=6000,
               amp_attack=0.001, amp_decay=1.2, amp_sustain=0.0, amp_release=1.4, part_volume=-4)),
         ("Dim Organ", "Organ", "Combo Organ", ["Warm", "Simple"], ["Vibrato"],
          "A darker combo organ.",
          dict(osc1_wave="Square", osc2_wave="Square", osc2_coarse=12, osc2_level=0.3, filter_cutoff=1500,
               amp_attack=0.01, amp_sustain=1.0, amp_release=0.1, lfo_rate=6, lfo_to_pitch=0.1,
               part_volume=-6)),
     ]),
    (102, "Low End Theory", "$9", "$15", "-40%", "Spring offer", False, False, "Basses that hold the floor",
     "Sub, acid and plucked basses for dance tracks.", "J. Ferreira", [
         ("Cellar Sub", "Bass", "Sub Bass", ["Deep", "Clean"], ["Glide"],
          "Sine sub with a touch of triangle.",
          dict(osc1_wave="Sine", osc1_coarse=-12, osc2_wave="Triangle", osc2_coarse=-12, osc2_level=0.25,
               filter_cutoff=500, filter_env_amount=0.0, amp_sustain=1.0, amp_release=0.1, voices=1,
               glide=0.05, part_volume=-2)),
         ("Squelch Line", "Bass", "Hard Bass", ["Acid", "Punchy"], ["Analog"],
          "Resonant saw line.",
          dict(osc1_wave="Saw", osc2_level=0.0, filter_cutoff=500, filter_resonance=0.75,
               filter_env_amount=0.8, filter_decay=0.25, filter_sustain=0.1, amp_sustain=0.9, voices=1,
               part_volume=-6)),
     ]),
    (103, "Rock 'n' Air", "$12", "$12", "", "Free this week", False, True, "Airy pads and breathy leads",
     "Slow pads and a flute-like lead with noise.", "M. Okafor", [
         ("Breath Pad", "Pad", "Evolving Pad", ["Airy", "Soft"], ["Slow Attack", "Long Release"],
          "Noise and saws breathing slowly.",
          dict(osc1_wave="Saw", osc2_wave="Saw", osc2_detune=18, noise_level=0.15, filter_cutoff=1200,
               amp_attack=1.1, amp_release=2.5, lfo_rate=0.2, lfo_to_cutoff=0.3, part_volume=-4)),
         ("Reed Whistle", "Brass & Winds", "Woodwind", ["Airy", "Bright"], ["Noise"],
          "A whistling lead.",
          dict(osc1_wave="Triangle", osc2_level=0.0, noise_level=0.1, filter_type="Band Pass",
               filter_cutoff=2500, amp_attack=0.05, amp_sustain=0.9, lfo_rate=5, lfo_to_pitch=0.1,
               part_volume=-2)),
     ]),
    (104, "Glass Garden", "Free", "Free", "", "", True, False, "Sparkling bells and plucks",
     "Bright mallets and plucked keys for melodies and arpeggios.", "M. Okafor", [
         ("Dew Mallets", "Keys", "Mallets", ["Bright", "Clean"], ["Short"],
          "Soft mallets with a sine overtone.",
          dict(osc1_wave="Sine", osc2_wave="Triangle", osc2_coarse=24, osc2_level=0.3, filter_cutoff=5000,
               filter_env_amount=0.2, amp_attack=0.001, amp_decay=0.8, amp_sustain=0.0, amp_release=0.6,
               velocity_sens=0.7, part_volume=-2)),
         ("Petal Pluck", "Keys", "Plucked Keys", ["Bright", "Simple"], ["Short", "Filtered"],
          "A snappy filtered pluck for arpeggios.",
          dict(osc1_wave="Saw", osc2_wave="Square", osc2_coarse=12, osc2_level=0.35, filter_cutoff=900,
               filter_resonance=0.35, filter_env_amount=0.7, filter_decay=0.2, filter_sustain=0.0,
               amp_attack=0.001, amp_decay=0.45, amp_sustain=0.0, amp_release=0.3, part_volume=-4)),
     ]),
    (105, "Steel Horizons", "$14", "$14", "", "", False, False, "Wide leads for big choruses",
     "Detuned saw leads and a poly lead that fill a mix.", "J. Ferreira", [
         ("Skyline Lead", "Lead", "Big Lead", ["Huge", "Bright"], ["Glide", "Vibrato"],
          "Two wide-detuned saws with a slow vibrato.",
          dict(osc1_wave="Saw", osc2_wave="Saw", osc2_detune=25, osc2_level=0.7, filter_cutoff=6500,
               filter_resonance=0.2, amp_attack=0.01, amp_sustain=0.9, amp_release=0.3, lfo_rate=5.2,
               lfo_to_pitch=0.12, glide=0.08, voices=1, part_volume=-7)),
         ("Chrome Poly", "Lead", "Poly Lead", ["Bright", "Punchy"], ["Digital"],
          "Square and saw a fifth apart for chords.",
          dict(osc1_wave="Square", osc2_wave="Saw", osc2_coarse=7, osc2_level=0.5, filter_cutoff=3800,
               filter_env_amount=0.45, filter_decay=0.5, amp_attack=0.003, amp_decay=0.6, amp_sustain=0.7,
               amp_release=0.25, voices=8, part_volume=-8)),
         ("Rust Lead", "Lead", "Dirty Lead", ["Dark", "Punchy"], ["Analog", "Noise"],
          "A gritty low lead with some noise.",
          dict(osc1_wave="Saw", osc1_coarse=-12, osc2_wave="Square", osc2_level=0.6, noise_level=0.08,
               filter_cutoff=1600, filter_resonance=0.5, filter_env_amount=0.4, amp_sustain=0.95,
               amp_release=0.15, voices=1, part_volume=-6)),
     ]),
    (106, "Pulse Machine", "$7", "$10", "-30%", "Summer sale", False, False, "Sequences for a groove",
     "Rhythmic and melodic sequences with short envelopes.", "L. Brandt", [
         ("Gear Train", "Sequence", "Rhythmic Sequence", ["Punchy", "Dark"], ["Short", "Filtered"],
          "Band-passed squares ticking in time.",
          dict(osc1_wave="Square", osc2_wave="Square", osc2_coarse=-12, osc2_level=0.4,
               filter_type="Band Pass", filter_cutoff=1100, filter_resonance=0.6, filter_env_amount=0.6,
               filter_decay=0.12, filter_sustain=0.0, amp_attack=0.001, amp_decay=0.25, amp_sustain=0.0,
               amp_release=0.1, part_volume=2)),
         ("Circuit Arp", "Sequence", "Arpeggio", ["Bright", "Clean"], ["Digital", "Short"],
          "A clean arpeggio pluck with a bright top.",
          dict(osc1_wave="Triangle", osc2_wave="Saw", osc2_coarse=12, osc2_level=0.3, filter_cutoff=4200,
               filter_env_amount=0.3, filter_decay=0.15, amp_attack=0.001, amp_decay=0.3, amp_sustain=0.1,
               amp_release=0.2, lfo_wave="Square", lfo_rate=8, lfo_to_cutoff=0.15, part_volume=-3)),
     ]),
    (107, "Velvet Strings", "$12", "$12", "", "", False, False, "Slow strings and a soft choir",
     "Ensemble strings and a synth choir for film cues.", "M. Okafor", [
         ("Silk Ensemble", "Strings", "String Ensemble", ["Warm", "Mellow"], ["Ensemble", "Slow Attack"],
          "Detuned saws swelling like a section.",
          dict(osc1_wave="Saw", osc2_wave="Saw", osc2_detune=30, osc2_level=0.75, filter_cutoff=2800,
               filter_resonance=0.1, filter_env_amount=0.15, amp_attack=0.7, amp_decay=1.2, amp_sustain=0.9,
               amp_release=2.0, lfo_rate=4.8, lfo_to_pitch=0.06, part_volume=-5)),
         ("Hush Choir", "Vocal", "Synth Choir", ["Airy", "Soft"], ["Evolving", "Long Release"],
          "Breathy triangles with a slow swell.",
          dict(osc1_wave="Triangle", osc2_wave="Sine", osc2_coarse=12, osc2_level=0.4, noise_level=0.05,
               filter_type="Band Pass", filter_cutoff=1600, filter_resonance=0.3, amp_attack=0.5,
               amp_sustain=1.0, amp_release=3.0, lfo_rate=0.25, lfo_to_cutoff=0.25, part_volume=4)),
     ]),
    (108, "Brass Foundry", "$10", "$10", "", "Free this month", False, True, "Brass stabs and swells",
     "Punchy synth brass and a slow brass swell.", "J. Ferreira", [
         ("Foundry Stab", "Brass & Winds", "Synth Brass", ["Punchy", "Bright"], ["Analog", "Short"],
          "Short saw brass with a fast filter bite.",
          dict(osc1_wave="Saw", osc2_wave="Saw", osc2_detune=10, osc2_level=0.6, filter_cutoff=700,
               filter_resonance=0.2, filter_env_amount=0.75, filter_attack=0.02, filter_decay=0.3,
               filter_sustain=0.3, amp_attack=0.005, amp_decay=0.4, amp_sustain=0.6, amp_release=0.2,
               part_volume=-6)),
         ("Molten Swell", "Brass & Winds", "Synth Brass", ["Warm", "Huge"], ["Slow Attack", "Analog"],
          "A brass swell that opens slowly.",
          dict(osc1_wave="Saw", osc2_wave="Square", osc2_coarse=-12, osc2_level=0.5, filter_cutoff=1000,
               filter_env_amount=0.6, filter_attack=0.9, filter_decay=1.5, filter_sustain=0.6,
               amp_attack=0.4, amp_sustain=0.9, amp_release=0.8, part_volume=-6)),
     ]),
]

# The instruments a pack is for, by pack: this instrument (its catalogue
# id, which the store does not show as an icon) and the FM instrument,
# whose icon "icons/60.png" the pack's information shows.
INSTRUMENTS = {"X3": {"id": 431, "name": "Solvane X3"}, "FM": {"id": 60, "name": "Solvane FM"}}
PARENTS = {101: ["X3", "FM"], 102: ["X3"], 103: ["X3", "FM"], 104: ["X3"], 105: ["X3", "FM"], 106: ["X3"],
           107: ["X3", "FM"], 108: ["X3"]}

REFUSED_PACK = (109, "Refused Pack", "Free", "Free", "", "", True, False, "An archive that leaves its folder",
                "Its archive holds an entry outside the pack.", "Test", [])


def png(rgb, motif=0):
    """A 64x64 pack picture: the pack's colour shading down, crossed by a
    light wave whose shape the motif number varies."""
    width = height = 64
    light = tuple(min(255, int(c * 0.45 + 140)) for c in rgb)
    rows = []
    for y in range(height):
        shade = 1.0 - 0.35 * y / (height - 1)
        row = bytearray(b"\x00")
        for x in range(width):
            wave = height / 2 + (6 + motif % 3 * 3) * math.sin(x / (5.0 + motif % 4) + motif)
            distance = abs(y - wave)
            if distance < 2.5:
                row += bytes(light)
            elif distance < 3.5:
                # An edge pixel, half way between the wave and the plate.
                row += bytes((int(c * shade) + l) // 2 for c, l in zip(rgb, light))
            else:
                row += bytes(int(c * shade) for c in rgb)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def add(archive, name, data):
    info = zipfile.ZipInfo(name, DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o100644 << 16
    archive.writestr(info, data)


def write_pack(writer, pack, out, scratch, refused=False):
    product_id, name = pack[0], pack[1]
    presets = pack[11]
    bank_folder = os.path.join(scratch, name)
    writer.OUT = scratch
    for preset in presets:
        pname, ptype, subtype, styles, characteristics, comment, values = preset
        writer.write_preset(pname, name, ptype, subtype, styles, characteristics, pack[10], comment, values)
    with zipfile.ZipFile(os.path.join(out, "packs", "%d.zip" % product_id), "w") as archive:
        add(archive, "Presets/%s.json" % name, json.dumps({"name": name, "product_id": product_id}))
        for preset in presets:
            with open(os.path.join(bank_folder, preset[0]), "rb") as f:
                add(archive, "Presets/Solvane X3/Factory/%s/%s" % (name, preset[0]), f.read())
        if refused:
            add(archive, "../escaped.txt", "outside")


def record(pack, icons):
    (product_id, name, price, base_price, discount, offer, free, currently_free, baseline, description, designer,
     presets) = pack
    return {
        "product_id": product_id, "name": name, "price": price, "base_price": base_price,
        "discount": discount, "offer_label": offer, "is_free": free, "is_currently_free": currently_free,
        "preset_count": len(presets), "icons_folder": icons, "baseline": baseline,
        "description": description, "sound_designer": designer,
        "parents": [INSTRUMENTS[key] for key in PARENTS.get(product_id, [])],
        "preview_names": [p[0] for p in presets[:2]], "preset_names": [p[0] for p in presets],
    }


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    packs = list(PACKS)
    if "--with-refused-pack" in sys.argv[2:]:
        packs.append(REFUSED_PACK)
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "packs"))
    os.makedirs(os.path.join(out, "icons"))
    writer = load_preset_writer()
    colours = [(0x3a, 0x6e, 0xa5), (0xa5, 0x5a, 0x3a), (0x4f, 0x9a, 0x6a), (0xb0, 0x8a, 0x2e), (0x3a, 0x96, 0xa0),
               (0x9a, 0x4a, 0x8c), (0x5a, 0x66, 0xc4), (0xb8, 0x4a, 0x56), (0x80, 0x80, 0x80)]
    with tempfile.TemporaryDirectory() as scratch:
        for index, pack in enumerate(packs):
            write_pack(writer, pack, out, scratch, refused=pack is REFUSED_PACK)
            with open(os.path.join(out, "icons", "%d.png" % pack[0]), "wb") as f:
                f.write(png(colours[index % len(colours)], index))
    with open(os.path.join(out, "icons", "%d.png" % INSTRUMENTS["FM"]["id"]), "wb") as f:
        f.write(png((0x8a, 0x5c, 0xd6), 7))
    # Icons are looked up as <icons folder><product id>.png; the folder is
    # relative to the catalogue, which the plug-in resolves.
    catalogue = {"packs": [record(pack, "icons/") for pack in packs]}
    with open(os.path.join(out, "catalogue.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(catalogue, f, indent=1, sort_keys=True)
        f.write("\n")
    print("wrote %d packs in %s" % (len(packs), out))


if __name__ == "__main__":
    main()
