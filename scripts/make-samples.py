#!/usr/bin/env python3
"""Writes the demo instrument's factory samples (short mono 16-bit WAV files
at middle C, 44.1 kHz) into resources/Samples/Solvane/Factory, and the sample
browser's factory banks into its sub-folders "Basic" and "Plucked".

Run from anywhere: python3 scripts/make-samples.py
The output is deterministic, so the committed files only change when this
script does."""

import math
import os
import random
import struct
import wave

RATE = 44100
ROOT_HZ = 261.6255653005986  # MIDI note 60
SECONDS = 0.6


def fade(i, n):
    attack = int(0.005 * RATE)
    release = int(0.05 * RATE)
    if i < attack:
        return i / attack
    if i > n - release:
        return max(0.0, (n - i) / release)
    return 1.0


def sine():
    n = int(SECONDS * RATE)
    return [0.7 * math.sin(2 * math.pi * ROOT_HZ * i / RATE) * fade(i, n) for i in range(n)]


def saw():
    # Band-limited: harmonics below 18 kHz only.
    n = int(SECONDS * RATE)
    harmonics = int(18000 / ROOT_HZ)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * k * ROOT_HZ * t) / k for k in range(1, harmonics + 1))
        out.append(0.35 * v * fade(i, n))
    return out


def pluck():
    # Karplus-Strong string with a fixed seed.
    rng = random.Random(16)
    period = int(round(RATE / ROOT_HZ))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    n = int(SECONDS * RATE)
    out = []
    for i in range(n):
        j = i % period
        v = line[j]
        line[j] = 0.996 * 0.5 * (line[j] + line[(j + 1) % period])
        out.append(0.6 * v * fade(i, n))
    return out


def triangle():
    n = int(SECONDS * RATE)
    out = []
    for i in range(n):
        x = (ROOT_HZ * i / RATE) % 1.0
        out.append(0.6 * (4 * x - 1 if x < 0.5 else 3 - 4 * x) * fade(i, n))
    return out


def square():
    # Band-limited: odd harmonics below 18 kHz.
    n = int(SECONDS * RATE)
    harmonics = [k for k in range(1, int(18000 / ROOT_HZ) + 1, 2)]
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * k * ROOT_HZ * t) / k for k in harmonics)
        out.append(0.4 * v * fade(i, n))
    return out


def bell():
    # Inharmonic partials, each decaying: loud at the start, soft at the end.
    n = int(SECONDS * RATE)
    partials = ((1.0, 1.0, 3.0), (2.76, 0.5, 5.0), (5.4, 0.25, 8.0), (8.93, 0.12, 12.0))
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * f * ROOT_HZ * t) for f, a, d in partials)
        out.append(0.45 * v * fade(i, n))
    return out


def soft_pluck():
    rng = random.Random(61)
    period = int(round(RATE / ROOT_HZ))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    n = int(SECONDS * RATE)
    out = []
    for i in range(n):
        j = i % period
        v = line[j]
        line[j] = 0.99 * 0.5 * (line[j] + line[(j + 1) % period])
        out.append(0.6 * v * fade(i, n))
    return out


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
        w.writeframes(frames)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "resources", "Samples", "Solvane", "Factory")
    os.makedirs(folder, exist_ok=True)
    for name, make in (("sine_c4.wav", sine), ("saw_c4.wav", saw), ("pluck_c4.wav", pluck)):
        write(os.path.join(folder, name), make())
    banks = {"Basic": (("triangle_c4.wav", triangle), ("square_c4.wav", square)),
             "Plucked": (("bell_c4.wav", bell), ("soft_pluck_c4.wav", soft_pluck))}
    for bank, samples in banks.items():
        os.makedirs(os.path.join(folder, bank), exist_ok=True)
        for name, make in samples:
            write(os.path.join(folder, bank, name), make())


if __name__ == "__main__":
    main()
