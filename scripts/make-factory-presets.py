#!/usr/bin/env python3
"""Writes the demo instrument's factory presets from parameter values.

Run from the repository root: python3 scripts/make-factory-presets.py
The files land in presets/Solvane X3/Factory/<bank>/<name> and are checked
in; the plug-in's build copies them into the bundle's preset folder.

Values are given as the musician reads them (Hz, seconds, semitones, item
names) and turned into the normalized values the preset files hold, with
the mappings of resources/SolvaneX3_part.xml.
"""

import math
import os
import shutil
import struct
import sys

INSTRUMENT = "Solvane X3"
INSTRUMENT_ID = 6
OUT = os.path.join("presets", INSTRUMENT, "Factory")

WAVES = ["Sine", "Saw", "Square", "Triangle", "Noise"]
FILTERS = ["Low Pass", "Band Pass", "High Pass"]
LFO_WAVES = ["Sine", "Triangle", "Square", "Sample & Hold"]


def linear(lo, hi):
    return lambda v: (v - lo) / (hi - lo)


def exponential(lo, hi):
    return lambda v: math.log(v / lo) / math.log(hi / lo)


def squared(lo, hi):
    return lambda v: math.sqrt((v - lo) / (hi - lo))


def items(names):
    return lambda v: names.index(v) / (len(names) - 1)


def steps(lo, hi):
    return lambda v: (v - lo) / (hi - lo)


TIME = exponential(0.001, 10)
MAPPINGS = {
    "osc1_wave": items(WAVES), "osc2_wave": items(WAVES),
    "osc1_coarse": steps(-24, 24), "osc2_coarse": steps(-24, 24),
    "osc1_fine": linear(-100, 100), "osc2_fine": linear(-100, 100),
    "osc1_level": linear(0, 1), "osc2_level": linear(0, 1),
    "osc2_detune": linear(0, 50), "noise_level": linear(0, 1),
    "filter_type": items(FILTERS), "filter_cutoff": exponential(20, 20000),
    "filter_resonance": linear(0, 1), "filter_env_amount": linear(-1, 1),
    "filter_keytrack": linear(0, 1),
    "filter_attack": TIME, "filter_decay": TIME, "filter_sustain": linear(0, 1), "filter_release": TIME,
    "amp_attack": TIME, "amp_decay": TIME, "amp_sustain": linear(0, 1), "amp_release": TIME,
    "lfo_wave": items(LFO_WAVES), "lfo_rate": exponential(0.05, 20),
    "lfo_to_pitch": linear(0, 12), "lfo_to_cutoff": linear(0, 1), "lfo_to_amp": linear(0, 1),
    "velocity_sens": linear(0, 1), "glide": squared(0, 2), "voices": steps(1, 32),
    "part_volume": linear(-60, 12),
}

# The part's defaults: every preset sets every parameter it is about, so
# that a sound does not depend on the one loaded before it.
DEFAULTS = dict(
    osc1_wave="Saw", osc2_wave="Saw", osc1_coarse=0, osc2_coarse=0, osc1_fine=0, osc2_fine=0,
    osc1_level=0.8, osc2_level=0.8, osc2_detune=7, noise_level=0, filter_type="Low Pass",
    filter_cutoff=4000, filter_resonance=0.2, filter_env_amount=0.3, filter_keytrack=0.5,
    filter_attack=0.005, filter_decay=0.4, filter_sustain=0.3, filter_release=0.3,
    amp_attack=0.003, amp_decay=0.3, amp_sustain=0.8, amp_release=0.25, lfo_wave="Sine", lfo_rate=5,
    lfo_to_pitch=0, lfo_to_cutoff=0, lfo_to_amp=0, velocity_sens=0.5, glide=0, voices=16, part_volume=0)

# Name, bank, type, subtype, styles, characteristics, designer, comment,
# values. Types, subtypes and words come from the browser's vocabulary.
PRESETS = [
    ("Glass Pad", "Essentials", "Pad", "Evolving Pad", ["Airy", "Warm"], ["Slow Attack", "Long Release"], "M. Okafor",
     "Slow saws with a gentle filter swell.",
     dict(osc1_wave="Saw", osc2_wave="Saw", osc2_detune=14, osc2_level=0.7, filter_cutoff=1800,
          filter_resonance=0.15, filter_env_amount=0.35, filter_attack=1.2, filter_decay=2.0,
          filter_sustain=0.5, filter_release=2.5, amp_attack=0.9, amp_decay=1.5, amp_sustain=0.85,
          amp_release=2.8, lfo_wave="Triangle", lfo_rate=0.3, lfo_to_cutoff=0.2, part_volume=-4)),
    ("Dusk Strings", "Essentials", "Pad", "Strings Pad", ["Warm", "Mellow"], ["Ensemble", "Slow Attack"], "L. Brandt",
     "Ensemble-like detuned saws; play chords low.",
     dict(osc1_wave="Saw", osc2_wave="Saw", osc2_coarse=12, osc2_detune=22, osc2_level=0.5,
          filter_cutoff=3200, filter_resonance=0.05, filter_env_amount=0.1, amp_attack=0.45,
          amp_decay=1.0, amp_sustain=0.9, amp_release=1.6, lfo_rate=5.5, lfo_to_pitch=0.08,
          part_volume=-5)),
    ("Frozen Choir", "Textures", "Vocal", "Synth Choir", ["Dark", "Airy"], ["Evolving", "Filtered"], "M. Okafor",
     "Band-passed triangles breathing with a slow LFO.",
     dict(osc1_wave="Triangle", osc2_wave="Square", osc2_coarse=7, osc2_level=0.35, noise_level=0.08,
          filter_type="Band Pass", filter_cutoff=1300, filter_resonance=0.4, filter_env_amount=0.2,
          amp_attack=0.6, amp_sustain=1.0, amp_release=3.5, lfo_rate=0.15, lfo_to_cutoff=0.35,
          lfo_to_amp=0.15, osc1_level=1.0, part_volume=6)),
    ("Sub Anchor", "Essentials", "Bass", "Sub Bass", ["Deep", "Clean"], ["Glide"], "L. Brandt",
     "A pure low end under anything.",
     dict(osc1_wave="Sine", osc1_coarse=-12, osc2_wave="Triangle", osc2_coarse=-12, osc2_level=0.3,
          filter_cutoff=600, filter_env_amount=0.0, amp_attack=0.002, amp_decay=0.4, amp_sustain=1.0,
          amp_release=0.12, voices=1, glide=0.04, part_volume=-2)),
    ("Rubber Bass", "Essentials", "Bass", "Bass Line", ["Punchy", "Funky"], ["Analog", "Filtered"], "J. Ferreira",
     "Resonant square with a snappy filter envelope.",
     dict(osc1_wave="Square", osc1_coarse=-12, osc2_wave="Saw", osc2_coarse=-12, osc2_detune=6,
          osc2_level=0.5, filter_cutoff=260, filter_resonance=0.55, filter_env_amount=0.7,
          filter_attack=0.001, filter_decay=0.22, filter_sustain=0.1, filter_release=0.1,
          amp_attack=0.001, amp_decay=0.5, amp_sustain=0.75, amp_release=0.08, voices=1,
          part_volume=-4)),
    ("Acid Line", "Textures", "Bass", "Hard Bass", ["Acid", "Punchy"], ["Glide", "Analog"], "J. Ferreira",
     "Screaming resonance with glide; slide between notes.",
     dict(osc1_wave="Saw", osc1_coarse=-12, osc2_level=0.0, filter_cutoff=420, filter_resonance=0.82,
          filter_env_amount=0.85, filter_decay=0.18, filter_sustain=0.0, amp_attack=0.001,
          amp_sustain=0.9, amp_release=0.06, glide=0.12, voices=1, velocity_sens=0.8,
          part_volume=-6)),
    ("Neon Lead", "Essentials", "Lead", "Solo Lead", ["Bright", "Huge"], ["Vibrato", "Glide"], "M. Okafor",
     "Two saws a fifth apart with vibrato.",
     dict(osc1_wave="Saw", osc2_wave="Saw", osc2_coarse=7, osc2_detune=9, osc2_level=0.55,
          filter_cutoff=5200, filter_resonance=0.25, filter_env_amount=0.3, filter_decay=0.6,
          amp_attack=0.005, amp_sustain=0.9, amp_release=0.2, lfo_rate=5.8, lfo_to_pitch=0.15,
          glide=0.05, voices=1, part_volume=-6)),
    ("Hollow Flute", "Textures", "Brass & Winds", "Woodwind", ["Airy", "Soft"], ["Noise"], "L. Brandt",
     "Breathy triangle, soft attack.",
     dict(osc1_wave="Triangle", osc2_wave="Sine", osc2_coarse=12, osc2_level=0.25, noise_level=0.12,
          filter_cutoff=2400, filter_resonance=0.1, filter_env_amount=0.15, amp_attack=0.08,
          amp_sustain=0.85, amp_release=0.3, lfo_rate=4.5, lfo_to_amp=0.1, voices=1,
          part_volume=-3)),
    ("Square Hero", "Essentials", "Lead", "Hard Lead", ["Bright", "Simple"], ["Digital"], "J. Ferreira",
     "Hard square for old-school melodies.",
     dict(osc1_wave="Square", osc2_wave="Square", osc2_coarse=12, osc2_level=0.3, filter_cutoff=9000,
          filter_env_amount=0.0, amp_attack=0.001, amp_decay=0.1, amp_sustain=0.8, amp_release=0.05,
          voices=1, part_volume=-9)),
    ("Crystal Pluck", "Essentials", "Keys", "Bells", ["Bright", "Clean"], ["Short"], "M. Okafor",
     "Short glassy pluck; try it in arpeggios.",
     dict(osc1_wave="Triangle", osc2_wave="Sine", osc2_coarse=19, osc2_level=0.4, filter_cutoff=1400,
          filter_resonance=0.3, filter_env_amount=0.75, filter_decay=0.25, filter_sustain=0.0,
          amp_attack=0.001, amp_decay=0.6, amp_sustain=0.0, amp_release=0.5, velocity_sens=0.7,
          part_volume=0)),
    ("Muted Harp", "Textures", "Strings", "Plucked Strings", ["Warm", "Mellow"], ["Short"], "L. Brandt",
     "Soft saw pluck with a dark tail.",
     dict(osc1_wave="Saw", osc2_wave="Triangle", osc2_level=0.5, filter_cutoff=700,
          filter_env_amount=0.55, filter_decay=0.35, filter_sustain=0.05, amp_attack=0.001,
          amp_decay=0.9, amp_sustain=0.0, amp_release=0.7, part_volume=1)),
    ("Tick Tock", "Textures", "Sequence", "Rhythmic Sequence", ["Punchy", "Dark"], ["Noise", "Short"], "J. Ferreira",
     "Noisy clicks for rhythmic parts.",
     dict(osc1_wave="Square", osc2_wave="Noise", osc2_level=0.3, noise_level=0.2, filter_type="Band Pass",
          filter_cutoff=1900, filter_resonance=0.5, filter_env_amount=0.5, filter_decay=0.08,
          filter_sustain=0.0, amp_attack=0.001, amp_decay=0.3, amp_sustain=0.0, amp_release=0.15,
          osc1_level=1.0, part_volume=6)),
    ("Velvet Keys", "Essentials", "Electric Piano", "Classic EP", ["Warm", "Soft"], ["Analog"], "L. Brandt",
     "A soft electric piano; velocity opens the tone.",
     dict(osc1_wave="Sine", osc2_wave="Triangle", osc2_coarse=12, osc2_level=0.35, filter_cutoff=2600,
          filter_env_amount=0.4, filter_decay=0.8, filter_sustain=0.2, amp_attack=0.002,
          amp_decay=1.8, amp_sustain=0.25, amp_release=0.45, lfo_rate=4.0, lfo_to_amp=0.12,
          velocity_sens=0.85, part_volume=-3)),
    ("Toy Organ", "Textures", "Organ", "Combo Organ", ["Bright", "Simple"], ["Vibrato"], "M. Okafor",
     "Squares an octave apart, instant on and off.",
     dict(osc1_wave="Square", osc2_wave="Square", osc2_coarse=12, osc2_level=0.6, filter_cutoff=4000,
          filter_env_amount=0.0, amp_attack=0.004, amp_sustain=1.0, amp_release=0.04,
          velocity_sens=0.0, lfo_rate=6.5, lfo_to_pitch=0.05, part_volume=-8)),
]

# The sound a new instance starts on: both parts as the instrument defines
# them, nothing muted. It stores only the model, at its default, so every
# parameter takes its default, exactly as an instance started before there
# was a list.
START = ("Welcome", "Essentials", "Lead", "Poly Lead", ["Bright", "Simple"], ["Analog"], "L. Brandt",
         "Both parts at their first sound: the place to start a new one.", None)

# The featured presets, the first being the one a new instance starts on
# (the browser's featured order puts the last listed first).
FEATURED = ["Welcome", "Glass Pad", "Neon Lead", "Acid Line"]

# Musical tags of some presets, by name: the browser's TAGS list offers them.
TAGS = {
    "Glass Pad": ["Ambient", "Cinematic"],
    "Dusk Strings": ["Cinematic"],
    "Frozen Choir": ["Ambient", "Cinematic"],
    "Rubber Bass": ["Funk"],
    "Acid Line": ["Techno"],
    "Neon Lead": ["Synthwave"],
    "Square Hero": ["Chiptune", "Retro"],
    "Velvet Keys": ["Chill", "Retro"],
    "Toy Organ": ["Retro"],
    "Tick Tock": ["Techno"],
    "Vintage Tines": ["Chill", "Retro"],
}


# Sound design tips, by preset: the controls of the PERFORM window worth
# playing with, each a recommended range (low, high) of its normalized value.
# Resting on TIPS darkens all but them.
TIPS = {
    "Acid Line": {"Stick Tip": (0.3, 0.8), "Rate Tip": (0.5, 0.75)},
    "Tick Tock": {"Sequencer Tip": (0.0, 1.0), "Rate Tip": (0.25, 0.5)},
    "Rubber Bass": {"Stick Tip": (0.2, 0.6)},
    "Neon Lead": {"Stick Tip": (0.4, 0.9)},
    "Glass Pad": {"Sequencer Tip": (0.0, 1.0), "Rate Tip": (0.1, 0.3)},
}


class Archive:
    """The text archive the plug-in reads: a record's prefix is written the
    first time its kind appears."""

    def __init__(self):
        self.tokens = []
        self.seen = set()
        self.text("serialization::archive")
        self.uint(10)

    def uint(self, v):
        self.tokens.append(str(int(v)))

    def text(self, s):
        self.data(s.encode("utf-8"))

    def data(self, raw):
        # The file is written byte for byte: latin-1 maps each byte to itself.
        self.tokens.append(str(len(raw)) + " " + raw.decode("latin-1"))

    def prefix(self, kind, version):
        if kind in self.seen:
            return
        self.seen.add(kind)
        self.uint(0)
        self.uint(version)

    def collection(self, count, item_version=0):
        self.uint(count)
        self.uint(item_version)

    def string_map(self, entries):
        self.prefix("map", 0)
        self.collection(len(entries))
        for key, value in sorted(entries.items()):
            self.prefix("pair", 0)
            self.text(key)
            if isinstance(value, bytes):
                self.data(value)
            else:
                self.text(value)

    def preset_id(self, name, bank, designer, comment, metadata, variation):
        preset_identity(self, name, bank, INSTRUMENT_ID, 0, designer, comment, metadata, variation)

    def finish(self):
        return " ".join(self.tokens) + "\n"


def write_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, values):
    a = Archive()
    a.prefix("preset", 7)
    metadata = {"Type": ptype, "Subtype": subtype, "Characteristics": "Characteristics," + "|".join(characteristics) + ";Styles," + "|".join(styles) + ";"}
    if name in TAGS:
        metadata["Tags"] = "|".join(sorted(TAGS[name]))
    if values is None:
        # Every parameter at its default, both parts; the model (its default,
        # index 0) is stored, as the variation it names is checked against it.
        floats = {"SYNTH_MODE": 0.0}
        variation = 0
    else:
        # A whole-instrument preset: the sound is part 1, part 2 stays muted.
        floats = {"_Slot2_part_mute": 1.0}
        # The engine's model, a setting of the main slot: the classic one.
        floats["SYNTH_MODE"] = 0.0
        # The model's index as the plug-in works it out from the value: of three.
        variation = max(0, min(2, int(3 * floats["SYNTH_MODE"])))
    a.preset_id(name, bank, designer, comment, metadata, variation)
    a.prefix("ids", 0)
    a.collection(0, 7)
    a.prefix("idss", 0)
    a.collection(0)
    for key, value in ({} if values is None else dict(DEFAULTS, **values)).items():
        if key not in MAPPINGS:
            sys.exit("unknown parameter " + key)
        normalized = MAPPINGS[key](value)
        if not 0.0 <= normalized <= 1.0:
            sys.exit("%s: %s=%r is out of range" % (name, key, value))
        floats["_Slot1_" + key] = round(normalized, 6)
    a.prefix("floats", 0)
    a.collection(len(floats))
    for key, value in sorted(floats.items()):
        a.prefix("float", 0)
        a.text(key)
        a.tokens.append(("%.6f" % value).rstrip("0").rstrip(".") or "0")
    # Data parameters: a tip is its two floats as the plug-in holds them.
    tips = {}
    for key, (low, high) in TIPS.get(name, {}).items():
        if not 0.0 <= low < high <= 1.0:
            sys.exit("%s: tip %s=%r is not a range" % (name, key, (low, high)))
        tips["_Slot1_" + key] = struct.pack("<ff", low, high)
    a.string_map(tips)
    folder = os.path.join(OUT, bank)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="latin-1", newline="\n") as f:
        f.write(a.finish())


def write_featured(banks):
    """The featured list beside the factory folder: each item a path from the
    presets folder, without a leading separator."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<rootnode>"]
    for name in FEATURED:
        if name not in banks:
            sys.exit("featured preset %s is not a factory preset" % name)
        path = "/".join([INSTRUMENT, "Factory", banks[name], name])
        lines.append("  <item><path>%s</path></item>" % path.replace("&", "&amp;"))
    lines.append("</rootnode>")
    with open(os.path.join("presets", INSTRUMENT, "presets.featured.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# The organ SolvO in part 1 through a multi preset of the multi instrument:
# a full gospel registration, harmonics 1 to 4 out with a bright top, the
# vibrato slow and shallow. Part 2 keeps the own instrument, muted.
ORGAN_ID = 11
MULTI_ID = 60
GOSPEL_ORGAN = ("Gospel Organ", "Essentials", "Organ", "Tonewheel Organ", ["Warm", "Classic"],
                ["Additive", "Vibrato"], "L. Brandt",
                "Full drawbars for gospel chords; the vibrato sits on the PERFORM strip.",
                dict(osc1_wave="Sine", osc1_level=0.8, osc2_level=0.0, osc2_detune=0, noise_level=0,
                     filter_cutoff=9000, filter_resonance=0.0, filter_env_amount=0.0, amp_attack=0.004,
                     amp_decay=0.3, amp_sustain=1.0, amp_release=0.06, lfo_wave="Sine", lfo_rate=6.8,
                     lfo_to_pitch=0.08, velocity_sens=0.0, part_volume=-4),
                [1.0, 0.85, 0.75, 0.6, 0.0, 0.35, 0.0, 0.3])


# The FM instrument in part 1 through a multi preset: tines that bark at
# the strike and mellow as the note holds, the index falling over its
# envelope. Mappings as in resources/SolvaneX3_fm.xml.
FM_ID = 7
FM_POINTS = 8
FM_TIME = exponential(0.001, 5)
FM_MAPPINGS = {
    "fm_ratio": linear(0.5, 8), "fm_index": linear(0, 10), "fm_attack": FM_TIME, "fm_release": FM_TIME,
    "fm_level": linear(0, 1), "fm_ienv_on": items(["Off", "On"]), "fm_ienv_length": exponential(0.05, 10),
    "fm_ienv_last": steps(0, FM_POINTS - 1),
}
for _point in range(1, FM_POINTS + 1):
    FM_MAPPINGS["fm_ienv_t%d" % _point] = linear(0, 1)
    FM_MAPPINGS["fm_ienv_l%d" % _point] = linear(0, 1)
FM_DEFAULTS = dict(fm_ratio=2, fm_index=3, fm_attack=0.005, fm_release=0.4, fm_level=0.8, fm_ienv_on="Off",
                   fm_ienv_length=1)
VINTAGE_TINES = ("Vintage Tines", "Essentials", "Electric Piano", "Classic EP", ["Bright", "Warm"],
                 ["FM", "Digital"], "M. Okafor",
                 "Bright tines that mellow as the note holds; the index envelope shapes the strike.",
                 dict(fm_ratio=1, fm_index=4.2, fm_attack=0.002, fm_release=0.7, fm_level=0.8, fm_ienv_on="On",
                      fm_ienv_length=3),
                 [(0.0, 1.0), (0.03, 0.5), (0.25, 0.25), (1.0, 0.15)])


def preset_identity(a, name, bank, instrument, mode, designer, comment, metadata, variation=0):
    """A preset's identity: a single preset, a whole multi preset or one of its parts."""
    a.prefix("id", 7)
    a.text(name)
    a.text(bank)
    a.uint(instrument)
    a.text(designer)
    a.text("Unknown")
    a.prefix("strings", 0)
    a.collection(0)
    a.uint(1)  # factory
    a.uint(0)  # favourite
    a.text(comment)
    a.uint(0)  # time of last save
    a.text("")  # instrument version
    for _ in range(3):
        a.uint(0)
    a.uint(mode)
    a.uint(variation)  # variation index
    a.collection(0)
    a.text("")
    a.string_map(metadata)


def write_multi_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, part1, part1_floats):
    """A multi preset: part 1 the given instrument with its values, part 2
    the own instrument, muted."""
    a = Archive()
    a.prefix("preset", 7)
    metadata = {"Type": ptype, "Subtype": subtype, "Characteristics": "Characteristics," + "|".join(characteristics) + ";Styles," + "|".join(styles) + ";"}
    if name in TAGS:
        metadata["Tags"] = "|".join(sorted(TAGS[name]))
    # The host's identity names its parts' instruments, as a save does: the
    # browser's Multi choice looks for both.
    metadata["InstrumentPart1"] = str(part1)
    metadata["InstrumentPart2"] = str(INSTRUMENT_ID)
    metadata["InstrumentPart1VariationIdx"] = "0"
    metadata["InstrumentPart2VariationIdx"] = "0"
    # Parts mode of the multi instrument: part 1 the instrument, part 2 the own instrument.
    preset_identity(a, name, bank, MULTI_ID, 1, designer, comment, metadata)
    a.prefix("ids", 0)
    a.collection(2, 7)
    for instrument in (part1, INSTRUMENT_ID):
        preset_identity(a, name, bank, instrument, 0, designer, comment, {})
    a.prefix("idss", 0)
    a.collection(0)
    # The own instrument in part 2 names its model, as every sound of it does.
    floats = {"_Slot2_part_mute": 1.0, "SYNTH_MODE": 0.0, "_Slot2_SYNTH_MODE": 0.0}
    for key, value in part1_floats.items():
        floats["_Slot1_" + key] = value
    a.prefix("floats", 0)
    a.collection(len(floats))
    for key, value in sorted(floats.items()):
        a.prefix("float", 0)
        a.text(key)
        a.tokens.append(("%.6f" % value).rstrip("0").rstrip(".") or "0")
    a.string_map({})
    folder = os.path.join(OUT, bank)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="latin-1", newline="\n") as f:
        f.write(a.finish())


def normalized_values(name, mappings, defaults, values):
    """Every parameter of a part, as the musician reads it, made normalized."""
    floats = {}
    for key, value in dict(defaults, **values).items():
        if key not in mappings:
            sys.exit("%s: unknown parameter %s" % (name, key))
        normalized = mappings[key](value)
        if not 0.0 <= normalized <= 1.0:
            sys.exit("%s: %s=%r is out of range" % (name, key, value))
        floats[key] = round(normalized, 6)
    return floats


def write_organ_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, values, drawbars):
    floats = normalized_values(name, MAPPINGS, DEFAULTS, values)
    for harmonic, level in enumerate(drawbars, 1):
        if not 0.0 <= level <= 1.0:
            sys.exit("%s: drawbar %d=%r is out of range" % (name, harmonic, level))
        floats["drawbar_%d" % harmonic] = level
    write_multi_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, ORGAN_ID, floats)


def write_fm_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, values, points):
    fm = dict(values)
    if not 2 <= len(points) <= FM_POINTS:
        sys.exit("%s: %d index envelope points" % (name, len(points)))
    times = [t for t, _ in points]
    if times != sorted(times):
        sys.exit("%s: index envelope points out of order" % name)
    # The points not in use wait at the end, at the last level.
    padded = points + [(1.0, points[-1][1])] * (FM_POINTS - len(points))
    for number, (time, level) in enumerate(padded, 1):
        fm["fm_ienv_t%d" % number] = time
        fm["fm_ienv_l%d" % number] = level
    fm["fm_ienv_last"] = len(points) - 1
    floats = normalized_values(name, FM_MAPPINGS, FM_DEFAULTS, fm)
    write_multi_preset(name, bank, ptype, subtype, styles, characteristics, designer, comment, FM_ID, floats)


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    banks = {}
    for preset in [START] + PRESETS:
        if preset[0] in banks:
            sys.exit("two presets named " + preset[0])
        banks[preset[0]] = preset[1]
        write_preset(*preset)
    if GOSPEL_ORGAN[0] in banks:
        sys.exit("two presets named " + GOSPEL_ORGAN[0])
    banks[GOSPEL_ORGAN[0]] = GOSPEL_ORGAN[1]
    write_organ_preset(*GOSPEL_ORGAN)
    if VINTAGE_TINES[0] in banks:
        sys.exit("two presets named " + VINTAGE_TINES[0])
    banks[VINTAGE_TINES[0]] = VINTAGE_TINES[1]
    write_fm_preset(*VINTAGE_TINES)
    write_featured(banks)
    print("wrote %d presets in %s" % (len(banks), OUT))


if __name__ == "__main__":
    main()
