#!/usr/bin/env python3
"""Synthesises Burblet's croak, resources/kva.wav: a short, deep "kva-a".

Two quick throat pulses followed by a longer one; each pulse is a buzzy low
tone (a few harmonics of a falling pitch) chopped by a fast amplitude flutter,
with a soft attack and decay. Deterministic: running it again writes the same
file. Standard library only.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "kva.wav")

# (start seconds, length seconds, start pitch Hz, end pitch Hz, loudness)
PULSES = [
    (0.000, 0.085, 210.0, 180.0, 0.70),
    (0.105, 0.085, 205.0, 175.0, 0.75),
    (0.215, 0.300, 230.0, 150.0, 1.00),
]
LENGTH = 0.56


def envelope(x):
    """0..1 over the pulse: fast rise, gentle fall."""
    if x < 0.0 or x > 1.0:
        return 0.0
    rise = min(1.0, x / 0.08)
    fall = (1.0 - x) ** 1.6
    return rise * fall


def main():
    rng = random.Random(7)
    n = int(LENGTH * RATE)
    samples = [0.0] * n
    for start, length, f0, f1, loud in PULSES:
        first = int(start * RATE)
        count = int(length * RATE)
        phase = 0.0
        for i in range(count):
            x = i / count
            pitch = f0 + (f1 - f0) * x
            phase += 2.0 * math.pi * pitch / RATE
            # harmonics give the nasal, reedy colour of a frog's call
            tone = (math.sin(phase) + 0.55 * math.sin(2 * phase + 0.3) + 0.35 * math.sin(3 * phase + 0.9)
                    + 0.22 * math.sin(5 * phase) + 0.12 * math.sin(7 * phase + 1.3))
            flutter = 0.55 + 0.45 * math.sin(2.0 * math.pi * 38.0 * (i / RATE))
            breath = (rng.random() * 2.0 - 1.0) * 0.08
            value = (tone / 2.2 * flutter + breath) * envelope(x) * loud
            if first + i < n:
                samples[first + i] += value
    peak = max(abs(s) for s in samples) or 1.0
    gain = 0.82 / peak
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * gain)) * 32767)) for s in samples)
    with wave.open(OUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print("wrote %s (%.2f s)" % (os.path.normpath(OUT), LENGTH))


if __name__ == "__main__":
    main()
