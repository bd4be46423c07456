#!/usr/bin/python3
"""Cuts the fonts for the scripts the game's own fonts lack into small files for the browser build.

    make-font-slices.py OUT_DIR

Writes OUT_DIR/<slice>.ttf (and a gzip copy beside each) and OUT_DIR/slices.json, the list the game
reads to find the file that draws a character: {"slices": [{"file": ..., "ranges": [[first, last],
...]}, ...]}, code points inclusive, only those the file really draws. A page fetches a slice the first
time a text needs one of its characters, so a CJK font is cut into slices of SLICE_SPAN code points: a
name costs the few slices its characters fall in, not the whole font.

The fonts are Debian's (fonts-noto-core, fonts-wqy-microhei). Deterministic: the same fonts give the same
bytes, so that the files can be named by their content.
"""

import gzip
import io
import json
import multiprocessing
import os
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("error: fontTools is missing (Debian: fonttools; scripts/install-deps.sh --web installs it)")

NOTO = "/usr/share/fonts/truetype/noto"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Code points per CJK slice: about 40 KB a slice (25 KB compressed).
SLICE_SPAN = 256

# (name, font file, font number in a collection, code point ranges, sliced)
SOURCES = [
    ("arabic", f"{NOTO}/NotoSansArabic-Regular.ttf", 0,
     [(0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF)], False),
    ("hebrew", f"{NOTO}/NotoSansHebrew-Regular.ttf", 0, [(0x0590, 0x05FF), (0xFB1D, 0xFB4F)], False),
    ("devanagari", f"{NOTO}/NotoSansDevanagari-Regular.ttf", 0,
     [(0x0900, 0x097F), (0x1CD0, 0x1CFF), (0xA8E0, 0xA8FF)], False),
    ("thai", f"{NOTO}/NotoSansThai-Regular.ttf", 0, [(0x0E00, 0x0E7F)], False),
    # Chinese, Japanese kana and Korean hangul in one font, cut by code point.
    ("cjk", WQY, 0,
     [(0x1100, 0x11FF), (0x2E80, 0x2FDF), (0x3000, 0x33FF), (0x3400, 0x4DBF), (0x4E00, 0x9FFF),
      (0xAC00, 0xD7AF), (0xF900, 0xFAFF), (0xFE30, 0xFE4F), (0xFF00, 0xFFEF)], True),
]


def pieces(ranges, sliced):
    """The slices of a source: one for the whole, or one per SLICE_SPAN-aligned stretch of code points."""
    if not sliced:
        return [(None, ranges)]
    out = []
    for first, last in ranges:
        start = first
        while start <= last:
            end = min(last, (start // SLICE_SPAN + 1) * SLICE_SPAN - 1)
            out.append((f"{start:04x}", [(start, end)]))
            start = end + 1
    return out


def intervals(points):
    """Sorted code points as [first, last] stretches."""
    out = []
    for point in sorted(points):
        if out and out[-1][1] == point - 1:
            out[-1][1] = point
        else:
            out.append([point, point])
    return out


def cut(font_file, number, points):
    options = subset.Options()
    options.hinting = False
    # The browser build's text renderer reads no layout tables: shaping is the game's own.
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "FFTM"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.font_number = number
    font = subset.load_font(font_file, options, lazy=True)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)
    data = io.BytesIO()
    subset.save_font(font, data, options)
    return data.getvalue()


def write_slice(job):
    font_file, number, file, points, out_dir = job
    data = cut(font_file, number, points)
    with open(os.path.join(out_dir, file), "wb") as f:
        f.write(data)
    with open(os.path.join(out_dir, file + ".gz"), "wb") as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-font-slices.py OUT_DIR")
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    manifest = []
    jobs = []
    for name, font_file, number, ranges, sliced in SOURCES:
        if not os.path.exists(font_file):
            sys.exit(f"error: {font_file} is missing (scripts/install-deps.sh --web installs it)")
        cmap = TTFont(font_file, fontNumber=number, lazy=True).getBestCmap()
        for suffix, wanted in pieces(ranges, sliced):
            points = [p for first, last in wanted for p in range(first, last + 1) if p in cmap]
            if points:
                file = f"{name}-{suffix}.ttf" if suffix else f"{name}.ttf"
                jobs.append((font_file, number, file, points, out_dir))
                manifest.append({"file": file, "ranges": intervals(points)})
    # A few processes at most: the machine building may be shared.
    with multiprocessing.Pool(min(5, os.cpu_count() or 1)) as pool:
        pool.map(write_slice, jobs)
    with open(os.path.join(out_dir, "slices.json"), "w", encoding="utf-8") as f:
        json.dump({"slices": manifest}, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
