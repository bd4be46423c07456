#!/usr/bin/env python3
"""Synthesises the game's music loop into assets/sounds/Music.wav.

    python3 scripts/make-music.py            write the loop, then check it
    python3 scripts/make-music.py --check    only check what is in assets/

An original four-chord loop (C, A minor, F, G, two beats each at 120 beats a minute: 4 s in all): a
soft bass, an arpeggio in eighths and a quiet pad. Every note is added into the loop
modulo its length, so a tail that rings past the end comes back in at the start: the last sample runs
into the first as any two neighbours do, and the loop plays without a click. Mono at 44.1 kHz, the
mixer's own rate, so nothing is resampled at the seam, in IMA ADPCM (4 bits a sample, which SDL's WAV
loader decodes): about 90 kB, where 16-bit PCM would take 350 kB that no compression on the wire shrinks.

Standard library only and deterministic: running it again rewrites the same bytes. The output is
committed, so the build never runs this.
"""

import argparse
import math
import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUTPUT = os.path.join(ROOT, "assets", "sounds", "Music.wav")

SAMPLE_RATE = 44100
BEAT = 0.5  # seconds, 120 beats a minute
LENGTH = int(8 * BEAT * SAMPLE_RATE)  # two bars
# Under the effects: the loudest 50 ms of the effects sit at -12 dBFS.
RMS_TARGET_DBFS = -22.0
PEAK_LIMIT_DBFS = -6.0
MAX_BYTES = 100_000
# 144 blocks of 1225 samples make the 4 s exactly: a block is a 4-byte header (its first sample) and two
# samples a byte, and SDL wants its size a multiple of 4.
SAMPLES_PER_BLOCK = 1225
BLOCK_ALIGN = 4 + (SAMPLES_PER_BLOCK - 1) // 2
IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724,
    796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026,
    4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767]
IMA_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]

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


class ImaState:
    def __init__(self, predictor, index):
        self.predictor, self.index = predictor, index

    def decode(self, code):
        """The decoder's step, which the encoder runs too so that both sides predict alike."""
        step = IMA_STEPS[self.index]
        diff = step >> 3
        if code & 1:
            diff += step >> 2
        if code & 2:
            diff += step >> 1
        if code & 4:
            diff += step
        self.predictor += -diff if code & 8 else diff
        self.predictor = max(-32768, min(32767, self.predictor))
        self.index = max(0, min(88, self.index + IMA_INDEX[code & 7]))
        return self.predictor

    def encode(self, sample):
        step = IMA_STEPS[self.index]
        diff = sample - self.predictor
        code = 8 if diff < 0 else 0
        diff = abs(diff)
        for bit, part in ((4, step), (2, step >> 1), (1, step >> 2)):
            if diff >= part:
                code |= bit
                diff -= part
        self.decode(code)
        return code


def encode_ima(ints):
    out = bytearray()
    for start in range(0, len(ints), SAMPLES_PER_BLOCK):
        block = ints[start:start + SAMPLES_PER_BLOCK]
        state = ImaState(block[0], 0 if start == 0 else state.index)
        out += struct.pack("<hBB", block[0], state.index, 0)
        codes = [state.encode(x) for x in block[1:]]
        for i in range(0, len(codes), 2):
            out.append(codes[i] | (codes[i + 1] << 4))
    return bytes(out)


def decode_ima(data, count):
    samples = []
    for at in range(0, len(data), BLOCK_ALIGN):
        predictor, index, _ = struct.unpack_from("<hBB", data, at)
        state = ImaState(predictor, index)
        samples.append(predictor)
        for byte in data[at + 4:at + BLOCK_ALIGN]:
            samples.append(state.decode(byte & 15))
            samples.append(state.decode(byte >> 4))
    return samples[:count]


def write(ints):
    if len(ints) % SAMPLES_PER_BLOCK != 0:
        raise SystemExit(f"{len(ints)} samples are no whole number of {SAMPLES_PER_BLOCK}-sample blocks")
    data = encode_ima(ints)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, SAMPLE_RATE, SAMPLE_RATE * BLOCK_ALIGN // SAMPLES_PER_BLOCK,
                      BLOCK_ALIGN, 4, 2, SAMPLES_PER_BLOCK)
    fact = struct.pack("<I", len(ints))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact +
            b"data" + struct.pack("<I", len(data)) + data)
    with open(OUTPUT, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read():
    """The samples as SDL's loader decodes them."""
    with open(OUTPUT, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise SystemExit(f"{OUTPUT}: not a WAV file")
    chunks, at = {}, 12
    while at + 8 <= len(raw):
        name, size = raw[at:at + 4], struct.unpack_from("<I", raw, at + 4)[0]
        chunks[name] = raw[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    tag, channels, rate, _, align, bits, _, per_block = struct.unpack_from("<HHIIHHHH", chunks[b"fmt "])
    if (tag, channels, rate, align, bits, per_block) != (0x11, 1, SAMPLE_RATE, BLOCK_ALIGN, 4, SAMPLES_PER_BLOCK):
        raise SystemExit(f"{OUTPUT}: must be IMA ADPCM mono at {SAMPLE_RATE} Hz in {BLOCK_ALIGN}-byte blocks")
    count = struct.unpack("<I", chunks[b"fact"])[0]
    return decode_ima(chunks[b"data"], count)


def check():
    rel = os.path.relpath(OUTPUT, ROOT)
    data = read()
    n = len(data)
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
