#!/usr/bin/env python3
"""Synthesises the game's music loop into assets/sounds/Music.wav.

    python3 scripts/make-music.py            write the loop, then check it
    python3 scripts/make-music.py --check    only check what is in assets/

An original four-chord loop (C, A minor, F, G, two beats each at 120 beats a minute: 4 s in all): a
soft bass, an arpeggio in eighths and a quiet pad. Every note is added into the loop
modulo its length, so a tail that rings past the end comes back in at the start: the last sample runs
into the first as any two neighbours do, and the loop plays without a click. 16-bit mono at 44.1 kHz,
the mixer's own rate, so nothing is resampled at the seam; about 350 kB.

Standard library only and deterministic: running it again rewrites the same bytes. The output is
committed, so the build never runs this.
"""

import argparse
import math
import os
import struct
import sys
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUTPUT = os.path.join(ROOT, "assets", "sounds", "Music.wav")

SAMPLE_RATE = 44100
BEAT = 0.5  # seconds, 120 beats a minute
LENGTH = int(8 * BEAT * SAMPLE_RATE)  # two bars
# Under the effects: the loudest 50 ms of the effects sit at -12 dBFS.
RMS_TARGET_DBFS = -22.0
PEAK_LIMIT_DBFS = -6.0
MAX_BYTES = 400_000

# MIDI note numbers of each half-bar chord: bass, then the arpeggio's four notes.
CHORDS = [
    (48, (60, 64, 67, 72)),  # C
    (45, (57, 60, 64, 69)),  # A minor
    (41, (57, 60, 65, 69)),  # F
    (43, (59, 62, 67, 71)),  # G
]
# The four eighths of a chord walk up on the first and third chord, and turn on the second and fourth.
ARPEGGIO_ORDER = (0, 1, 2, 3, 2, 1, 2, 3)


def frequency(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Loop:
    def __init__(self, length):
        self.buf = [0.0] * length

    def note(self, start, duration, freq, amp, attack, decay, partials=((1, 1.0),)):
        """Linear attack, exponential decay and a raised-cosine release to zero, wrapped into the loop."""
        n0, n = int(round(start * SAMPLE_RATE)), int(duration * SAMPLE_RATE)
        release = min(n // 3, int(0.05 * SAMPLE_RATE))
        size = len(self.buf)
        step = 2 * math.pi * freq / SAMPLE_RATE
        for i in range(n):
            t = i / SAMPLE_RATE
            env = min(1.0, t / attack) * math.exp(-t / decay)
            if i > n - release:
                env *= 0.5 - 0.5 * math.cos(math.pi * (n - i) / release)
            s = sum(a * math.sin(k * step * i) for k, a in partials)
            self.buf[(n0 + i) % size] += amp * env * s


def compose():
    loop = Loop(LENGTH)
    half_bar = 2 * BEAT
    eighth = BEAT / 2
    for c, (bass, arp) in enumerate(CHORDS):
        at = c * half_bar
        loop.note(at, half_bar * 0.95, frequency(bass), 0.55, 0.02, 0.6, ((1, 1.0), (2, 0.2)))
        for i in range(4):
            note = arp[ARPEGGIO_ORDER[i + (c % 2) * 4]]
            loop.note(at + i * eighth, eighth * 1.6, frequency(note), 0.30, 0.006, 0.16,
                      ((1, 1.0), (2, 0.18), (3, 0.05)))
        # The pad: the chord's lower three notes an octave down, slow in and out, ringing into the next.
        for note in arp[:3]:
            loop.note(at, half_bar * 1.4, frequency(note - 12), 0.07, 0.3, 1.2)
    return loop.buf


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples))


def dbfs(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def finish(samples):
    gain = 10 ** (RMS_TARGET_DBFS / 20) / rms(samples)
    peak = max(abs(s) for s in samples) * gain
    limit = 10 ** ((PEAK_LIMIT_DBFS - 0.2) / 20)
    if peak > limit:
        gain *= limit / peak
    return [max(-32767, min(32767, round(s * gain * 32767))) for s in samples]


def write(ints):
    with wave.open(OUTPUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(struct.pack(f"<{len(ints)}h", *ints))


def check():
    rel = os.path.relpath(OUTPUT, ROOT)
    with wave.open(OUTPUT, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype()) != (1, 2, SAMPLE_RATE, "NONE"):
            raise SystemExit(f"{rel}: must be 16-bit PCM mono at {SAMPLE_RATE} Hz")
        n = w.getnframes()
        data = struct.unpack(f"<{n}h", w.readframes(n))
    size = os.path.getsize(OUTPUT)
    if size > MAX_BYTES:
        raise SystemExit(f"{rel}: {size} bytes, more than {MAX_BYTES}")
    # The seam is a step like any other: no bigger than the largest between two neighbours inside.
    steepest = max(abs(data[i + 1] - data[i]) for i in range(n - 1))
    seam = abs(data[0] - data[-1])
    if seam > steepest:
        raise SystemExit(f"{rel}: the loop jumps by {seam} from its end to its start (steepest inside {steepest})")
    peak = dbfs(max(abs(s) for s in data) / 32767)
    if peak > PEAK_LIMIT_DBFS:
        raise SystemExit(f"{rel}: peak {peak:.2f} dBFS is above {PEAK_LIMIT_DBFS} dBFS")
    loud = dbfs(rms([s / 32767 for s in data]))
    print(f"{rel}: {n / SAMPLE_RATE:.2f} s loop, {size} bytes, peak {peak:.2f} dBFS, RMS {loud:.2f} dBFS, "
          f"seam step {seam} (steepest inside {steepest})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="only check the committed loop")
    args = parser.parse_args()
    if not args.check:
        write(finish(compose()))
    check()
    return 0


if __name__ == "__main__":
    sys.exit(main())
