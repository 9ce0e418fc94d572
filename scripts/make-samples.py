#!/usr/bin/env python3
"""Writes the demo instrument's factory samples (short mono 16-bit WAV files
at middle C, 44.1 kHz) into resources/Samples/Solvane/Factory.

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


if __name__ == "__main__":
    main()
