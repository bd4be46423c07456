#!/usr/bin/env python3
"""Generates the game's artwork and sounds into assets/.

    python3 scripts/make-content.py            write every file, then check them
    python3 scripts/make-content.py --check    only check what is in assets/
    python3 scripts/make-content.py --render DIR
                                               also rasterise a few sprites to PNG
                                               with the game's own SVG loader

Standard library only and deterministic: running it again rewrites the same bytes.
The output is committed, so the build never runs this.
"""

import argparse
import ctypes
import ctypes.util
import json
import math
import os
import random
import re
import struct
import sys
import wave
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")

MIN_TEXT_CONTRAST = 4.5
SAMPLE_RATE = 44100
PEAK_LIMIT_DBFS = -1.0
LOUDNESS_TARGET_DBFS = -12.0  # loudest 50 ms window of every sound


class ContentError(Exception):
    pass


# ---------------------------------------------------------------------------
# Numbers, colours and contrast
# ---------------------------------------------------------------------------

def num(x):
    """Short fixed-point text, so output does not depend on float repr."""
    if isinstance(x, int):
        return str(x)
    s = f"{x:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "#" + "".join(f"{max(0, min(255, round(v))):02X}" for v in c)


def mix(a, b, t):
    ca, cb = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(ca, cb)))


def over(top, alpha, bottom):
    """Colour of `top` at `alpha` composited over an opaque `bottom`."""
    return mix(bottom, top, alpha)


def luminance(hex_colour):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb(hex_colour))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def require_contrast(what, text, backgrounds, minimum=MIN_TEXT_CONTRAST):
    """Every colour text may sit on must reach the ratio; returns the worst."""
    worst = min(contrast(text, bg) for bg in backgrounds)
    if worst < minimum:
        raise ContentError(f"{what}: {text} text reaches only {worst:.2f}:1 (needs {minimum}:1) "
                           f"on {', '.join(backgrounds)}")
    return worst


class Rng:
    """Only random() is used: its sequence is stable across Python versions."""

    def __init__(self, seed):
        self.r = random.Random(seed)

    def uniform(self, a, b):
        return a + (b - a) * self.r.random()

    def pick(self, items):
        return items[min(len(items) - 1, int(self.r.random() * len(items)))]


# ---------------------------------------------------------------------------
# A tiny SVG writer limited to what the game's rasteriser understands
# ---------------------------------------------------------------------------

ALLOWED_TAGS = {"svg", "g", "defs", "rect", "circle", "ellipse", "line", "polyline", "polygon", "path",
                "linearGradient", "radialGradient", "stop"}
ALLOWED_ATTRS = {
    "xmlns", "width", "height", "viewBox", "id", "x", "y", "rx", "ry", "cx", "cy", "r", "fx", "fy",
    "x1", "y1", "x2", "y2", "points", "d", "fill", "stroke", "stroke-width", "stroke-linecap",
    "stroke-linejoin", "opacity", "fill-opacity", "stroke-opacity", "transform", "offset", "stop-color",
    "stop-opacity", "gradientUnits", "gradientTransform",
}


class El:
    def __init__(self, tag, children=(), **attrs):
        self.tag = tag
        self.attrs = [(k.rstrip("_").replace("_", "-") if k != "viewBox" else k, v) for k, v in attrs.items()]
        self.children = [c for c in children if c is not None]

    def render(self, indent=0):
        pad = "  " * indent
        attrs = "".join(f' {k}="{num(v) if isinstance(v, (int, float)) else v}"' for k, v in self.attrs)
        if not self.children:
            return f"{pad}<{self.tag}{attrs}/>\n"
        inner = "".join(c.render(indent + 1) if isinstance(c, El) else f"{pad}  {c}\n" for c in self.children)
        return f"{pad}<{self.tag}{attrs}>\n{inner}{pad}</{self.tag}>\n"


def E(tag, *children, **attrs):
    flat = []
    for c in children:
        if isinstance(c, (list, tuple)):
            flat.extend(c)
        else:
            flat.append(c)
    return El(tag, flat, **attrs)


def svg_doc(w, h, body, defs=(), note=None):
    children = []
    if note:
        children.append(f"<!-- {note} -->")
    if defs:
        children.append(E("defs", *defs))
    children.extend(body)
    root = E("svg", *children, xmlns="http://www.w3.org/2000/svg", width=w, height=h, viewBox=f"0 0 {w} {h}")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + root.render()


def lin(id_, x1, y1, x2, y2, stops):
    return E("linearGradient", *[E("stop", offset=o, stop_color=c, stop_opacity=a) for o, c, a in _stops(stops)],
             id=id_, gradientUnits="userSpaceOnUse", x1=x1, y1=y1, x2=x2, y2=y2)


def rad(id_, cx, cy, r, stops):
    return E("radialGradient", *[E("stop", offset=o, stop_color=c, stop_opacity=a) for o, c, a in _stops(stops)],
             id=id_, gradientUnits="userSpaceOnUse", cx=cx, cy=cy, r=r, fx=cx, fy=cy)


def _stops(stops):
    out = []
    for s in stops:
        o, c = s[0], s[1]
        a = s[2] if len(s) > 2 else 1
        out.append((o, c, a))
    return out


def url(id_):
    return f"url(#{id_})"


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


# ---------------------------------------------------------------------------
# Stroke glyphs for digits and the wordmark (so no <text> is ever needed)
# Each glyph lives in a 60 x 100 box.
# ---------------------------------------------------------------------------

GLYPHS = {
    "0": "M30 0 C8 0 2 24 2 50 C2 76 8 100 30 100 C52 100 58 76 58 50 C58 24 52 0 30 0 Z",
    "1": "M14 18 L34 0 V100 M14 100 H54",
    "2": "M4 24 C4 6 18 0 30 0 C46 0 56 10 56 26 C56 48 28 64 4 100 H58",
    "3": "M6 0 H54 L26 40 C46 38 58 52 58 70 C58 88 46 100 30 100 C16 100 6 94 2 84",
    "4": "M42 100 V0 L2 70 H58",
    "5": "M54 0 H10 L6 44 C14 38 22 36 30 36 C46 36 58 48 58 68 C58 88 46 100 28 100 C16 100 6 94 2 86",
    "6": "M50 4 C44 1 38 0 32 0 C12 0 2 26 2 62 C2 88 14 100 30 100 C46 100 58 88 58 68 "
         "C58 50 46 40 30 40 C16 40 4 50 2 62",
    "7": "M2 0 H58 L20 100",
    "8": "M30 0 C14 0 6 10 6 24 C6 38 16 46 30 46 C44 46 54 38 54 24 C54 10 46 0 30 0 Z "
         "M30 46 C12 46 2 58 2 72 C2 88 14 100 30 100 C46 100 58 88 58 72 C58 58 48 46 30 46 Z",
    "9": "M10 96 C16 99 22 100 28 100 C48 100 58 74 58 38 C58 12 46 0 30 0 C14 0 2 12 2 32 "
         "C2 50 14 60 30 60 C44 60 56 50 58 38",
    "Z": "M4 0 H56 L4 100 H56",
    "E": "M54 0 H6 V100 H54 M6 50 H44",
    "R": "M6 100 V0 H32 C48 0 56 12 56 26 C56 42 46 52 30 52 H6 M30 52 L56 100",
    "O": "M30 0 C8 0 2 24 2 50 C2 76 8 100 30 100 C52 100 58 76 58 50 C58 24 52 0 30 0 Z",
    "I": "M30 0 V100 M12 0 H48 M12 100 H48",
    "N": "M6 100 V0 L54 100 V0",
}


def glyph(ch, x, y, height, colour, width, opacity=1, rotate=0, join="round"):
    """A glyph whose top-left is (x, y) and whose height is `height` user units."""
    s = height / 100.0
    t = f"translate({num(x)} {num(y)}) scale({num(s)})"
    if rotate:
        t = f"rotate({num(rotate)} {num(x + 30 * s)} {num(y + 50 * s)}) " + t
    return E("path", d=GLYPHS[ch], fill="none", stroke=colour, stroke_width=num(width / s),
             stroke_linecap="round", stroke_linejoin=join, opacity=opacity, transform=t)


def word(text, x, y, height, colour, width, gap=0.28, opacity=1):
    out = []
    advance = height * 0.6 + height * gap
    for i, ch in enumerate(text):
        if ch != " ":
            out.append(glyph(ch, x + i * advance, y, height, colour, width, opacity))
    return out


def word_width(text, height, gap=0.28):
    return len(text) * (height * 0.6 + height * gap) - height * gap


# ---------------------------------------------------------------------------
# Skins
# ---------------------------------------------------------------------------

SKINS = [
    {
        "name": "Daybreak", "id": "daybreak",
        # Warm and light: sunrise orange, soft corners, peach highlights, round strokes.
        "fill_top": "#B03C18", "fill_bottom": "#93300F", "lip": "#6E250C", "edge": "#FFD3A1",
        "accents": ["#FFC94D", "#FF8A5B", "#FFF1D6", "#7FD3C4"],
        "radius": 40, "badge": "circle", "glyph": "#FFFFFF", "glyph_join": "round",
        "swap_speed": 0.8, "swap_interval": 4.0,
    },
    {
        "name": "Midnight", "id": "midnight",
        # Deep blue with neon: crisp corners, glowing cyan outlines, magenta corner brackets.
        "fill_top": "#1E2C6B", "fill_bottom": "#121A45", "lip": "#070B22", "edge": "#3FF0FF",
        "accents": ["#3FF0FF", "#FF4FD8", "#8C7CFF", "#B8FF5C"],
        "radius": 18, "badge": "square", "glyph": "#3FF0FF", "glyph_join": "miter",
        "swap_speed": 0.5, "swap_interval": 6.0,
    },
    {
        "name": "Candy", "id": "candy",
        # Playful pastel: bubbly shapes, glossy tops, sprinkles, sticker-like icons.
        "fill_top": "#A82C72", "fill_bottom": "#8E1F60", "lip": "#641043", "edge": "#FFC2E2",
        "accents": ["#FFC2E2", "#A8F0D8", "#FFF1A8", "#CDB8FF"],
        "radius": 56, "badge": "scallop", "glyph": "#FFFFFF", "glyph_join": "round",
        "swap_speed": 1.2, "swap_interval": 3.0,
    },
]

BUTTON_SIZES = {"rectangle-button": (480, 144), "narrow-rectangle-button": (288, 144),
                "wide-rectangle-button": (720, 144)}
LIP = 10  # bottom ledge height of every button


def button_svg(skin, w, h):
    """Rounded button, decorated only along full edges or inside corners, so it 9-slices cleanly."""
    r = skin["radius"]
    bh = h - LIP
    defs = [lin("body", 0, 0, 0, bh, [(0, skin["fill_top"]), (1, skin["fill_bottom"])])]
    body = [
        E("rect", x=0, y=LIP, width=w, height=bh, rx=r, ry=r, fill=skin["lip"]),
        E("rect", x=0, y=0, width=w, height=bh, rx=r, ry=r, fill=url("body")),
    ]
    surfaces = [skin["fill_top"], skin["fill_bottom"]]
    inset = max(24, r)  # 9-slice inset that keeps every corner whole
    if skin["id"] == "daybreak":
        band = 0.12
        body += [
            E("rect", x=8, y=6, width=w - 16, height=bh * 0.42, rx=r - 8, ry=r - 8, fill="#FFFFFF",
              fill_opacity=band),
            E("rect", x=5, y=5, width=w - 10, height=bh - 10, rx=r - 5, ry=r - 5, fill="none",
              stroke=skin["edge"], stroke_width=3, stroke_opacity=0.55),
        ]
        surfaces.append(over("#FFFFFF", band, skin["fill_top"]))
        surfaces.append(over("#FFFFFF", band, mix(skin["fill_top"], skin["fill_bottom"], 0.42)))
    elif skin["id"] == "midnight":
        c = skin["accents"][1]
        k = 22  # bracket arm length, inside the corner slice
        body += [
            E("rect", x=4, y=4, width=w - 8, height=bh - 8, rx=r - 4, ry=r - 4, fill="none",
              stroke=skin["edge"], stroke_width=10, stroke_opacity=0.18),
            E("rect", x=4, y=4, width=w - 8, height=bh - 8, rx=r - 4, ry=r - 4, fill="none",
              stroke=skin["edge"], stroke_width=3),
            E("g",
              E("polyline", points=pts([(12, 12 + k), (12, 12), (12 + k, 12)])),
              E("polyline", points=pts([(w - 12 - k, 12), (w - 12, 12), (w - 12, 12 + k)])),
              E("polyline", points=pts([(12, bh - 12 - k), (12, bh - 12), (12 + k, bh - 12)])),
              E("polyline", points=pts([(w - 12 - k, bh - 12), (w - 12, bh - 12), (w - 12, bh - 12 - k)])),
              fill="none", stroke=c, stroke_width=4, stroke_linecap="square", stroke_linejoin="miter"),
        ]
        surfaces.append(over(skin["edge"], 0.18, skin["fill_top"]))
        inset = 40
    else:
        gloss = 0.15
        sprinkles = [(r * 0.55, bh * 0.7, skin["accents"][1]), (r * 0.85, bh * 0.82, skin["accents"][2]),
                     (w - r * 0.55, bh * 0.7, skin["accents"][3]), (w - r * 0.9, bh * 0.84, skin["accents"][0])]
        body += [
            E("rect", x=r * 0.55, y=10, width=w - r * 1.1, height=bh * 0.3, rx=bh * 0.15, ry=bh * 0.15,
              fill="#FFFFFF", fill_opacity=gloss),
            E("g", *[E("circle", cx=x, cy=y, r=5, fill=c) for x, y, c in sprinkles]),
        ]
        surfaces.append(over("#FFFFFF", gloss, skin["fill_top"]))
    worst = require_contrast(f"{skin['name']} button", "#FFFFFF", surfaces)
    note = (f"9-slice insets: {inset} px on every side. Label colour #FFFFFF, "
            f"worst contrast {worst:.2f}:1.")
    return svg_doc(w, h, body, defs, note), worst


def scallop_path(cx, cy, r, bumps, depth):
    """Wavy circle: quadratic bulges between points on the circle, the candy badge outline."""
    def at(a, rr):
        return cx + rr * math.cos(a), cy + rr * math.sin(a)
    step = 2 * math.pi / bumps
    x, y = at(-math.pi / 2, r)
    d = [f"M{num(x)} {num(y)}"]
    for i in range(bumps):
        a = -math.pi / 2 + i * step
        qx, qy = at(a + step / 2, r + 2 * depth)
        x, y = at(a + step, r)
        d.append(f"Q{num(qx)} {num(qy)} {num(x)} {num(y)}")
    return " ".join(d) + " Z"


def badge(skin):
    """Icon plate in the skin's shape language; returns (defs, elements, colour under the glyph)."""
    top, bottom = skin["fill_top"], skin["fill_bottom"]
    if skin["badge"] == "circle":
        defs = [lin("plate", 0, 16, 0, 240, [(0, mix(top, "#FFFFFF", 0.08)), (1, bottom)])]
        els = [
            E("circle", cx=128, cy=134, r=114, fill=skin["lip"]),
            E("circle", cx=128, cy=126, r=114, fill=url("plate")),
            E("circle", cx=128, cy=126, r=104, fill="none", stroke=skin["edge"], stroke_width=5,
              stroke_opacity=0.6),
        ]
        under = [mix(top, "#FFFFFF", 0.08), bottom]
    elif skin["badge"] == "square":
        defs = [lin("plate", 0, 12, 0, 244, [(0, top), (1, bottom)])]
        els = [
            E("rect", x=12, y=12, width=232, height=232, rx=44, ry=44, fill=url("plate")),
            E("rect", x=16, y=16, width=224, height=224, rx=40, ry=40, fill="none", stroke=skin["edge"],
              stroke_width=14, stroke_opacity=0.16),
            E("rect", x=16, y=16, width=224, height=224, rx=40, ry=40, fill="none", stroke=skin["edge"],
              stroke_width=4),
        ]
        under = [top, bottom]
    else:
        defs = [lin("plate", 0, 10, 0, 246, [(0, top), (1, bottom)])]
        els = [
            E("path", d=scallop_path(128, 136, 104, 9, 12), fill=skin["lip"]),
            E("path", d=scallop_path(128, 128, 104, 9, 12), fill=url("plate")),
            E("ellipse", cx=92, cy=66, rx=40, ry=18, fill="#FFFFFF", fill_opacity=0.18,
              transform="rotate(-28 92 66)"),
        ]
        under = [top, bottom, over("#FFFFFF", 0.18, top)]
    return defs, els, under


def gear_points(cx, cy, teeth, outer, inner):
    p = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for da, rr in ((-0.30, inner), (-0.17, outer), (0.17, outer), (0.30, inner)):
            p.append((cx + rr * math.cos(a + da * step * 1.6), cy + rr * math.sin(a + da * step * 1.6)))
    return p


def icon_glyph(name, c, sw, join, hole, accents):
    """The bold symbol of each icon, drawn in colour `c` inside the 256 box."""
    line = dict(fill="none", stroke=c, stroke_width=sw, stroke_linecap="round", stroke_linejoin=join)
    solid = dict(fill=c, stroke=c, stroke_width=sw * 0.4, stroke_linejoin=join)
    speaker = E("path", d="M58 106 H88 L126 74 V178 L88 146 H58 Z", **solid)
    if name == "back-to-game":
        return [E("path", d="M96 100 H146 A38 38 0 0 1 146 176 H92", **line),
                E("polyline", points=pts([(122, 70), (90, 100), (122, 130)]), **line)]
    if name == "audio-on":
        return [speaker,
                E("path", d="M152 104 A34 34 0 0 1 152 152", **line),
                E("path", d="M170 80 A62 62 0 0 1 170 176", **line)]
    if name == "audio-off":
        return [speaker,
                E("line", x1=154, y1=104, x2=198, y2=152, **line),
                E("line", x1=198, y1=104, x2=154, y2=152, **line)]
    if name == "how-to-play":
        return [E("path", d="M92 100 C92 74 110 58 130 58 C152 58 168 74 168 96 C168 116 152 124 140 132 "
                            "C130 139 128 146 128 160", **line),
                E("circle", cx=128, cy=194, r=sw * 0.75, fill=c)]
    if name == "skins":
        return [E("path", d="M128 62 C78 62 56 100 56 132 C56 170 88 196 124 196 C140 196 146 184 140 172 "
                            "C134 160 140 148 154 148 H170 C190 148 202 132 202 114 C202 84 170 62 128 62 Z",
                  **line)] + [E("circle", cx=x, cy=y, r=12, fill=a, stroke=c, stroke_width=3)
                              for (x, y), a in zip([(98, 110), (128, 92), (162, 104), (94, 150)], accents)]
    if name == "settings":
        return [E("polygon", points=pts(gear_points(128, 128, 8, 86, 66)), **solid),
                E("circle", cx=128, cy=128, r=26, fill=hole)]
    if name == "leaderboards":
        return [E("rect", x=58, y=124, width=42, height=70, rx=6, ry=6, **solid),
                E("rect", x=107, y=84, width=42, height=110, rx=6, ry=6, **solid),
                E("rect", x=156, y=146, width=42, height=48, rx=6, ry=6, **solid),
                E("polygon", points=pts(star_points(128, 56, 18, 8)), fill=c)]
    if name == "share":
        return [E("line", x1=90, y1=128, x2=168, y2=84, **line),
                E("line", x1=90, y1=128, x2=168, y2=172, **line),
                E("circle", cx=86, cy=128, r=24, fill=c),
                E("circle", cx=170, cy=80, r=24, fill=c),
                E("circle", cx=170, cy=176, r=24, fill=c)]
    raise ContentError(f"no glyph for {name}")


def star_points(cx, cy, outer, inner, n=5):
    return [(cx + (outer if i % 2 == 0 else inner) * math.cos(math.pi * i / n - math.pi / 2),
             cy + (outer if i % 2 == 0 else inner) * math.sin(math.pi * i / n - math.pi / 2)) for i in range(2 * n)]


ICONS = ["back-to-game", "audio-on", "audio-off", "how-to-play", "skins", "settings", "leaderboards", "share"]


def icon_svg(skin, name):
    defs, plate, under = badge(skin)
    c, join = skin["glyph"], skin["glyph_join"]
    hole = mix(skin["fill_top"], skin["fill_bottom"], 0.5)
    worst = require_contrast(f"{skin['name']} {name} icon", c, under)
    body = list(plate)
    if skin["id"] == "midnight":
        # Neon glow: a wide faint copy under the crisp glyph.
        body.append(E("g", *icon_glyph(name, c, 40, join, hole, skin["accents"]), opacity=0.18))
        body.append(E("g", *icon_glyph(name, c, 20, join, hole, skin["accents"])))
    elif skin["id"] == "candy":
        # Sticker look: a dark offset copy under the white glyph.
        body.append(E("g", *icon_glyph(name, skin["lip"], 24, join, skin["lip"], [skin["lip"]] * 4),
                      transform="translate(5 6)", opacity=0.55))
        body.append(E("g", *icon_glyph(name, c, 24, join, hole, skin["accents"])))
    else:
        body.append(E("g", *icon_glyph(name, c, 22, join, hole, skin["accents"]), transform="translate(0 -2)"))
    return svg_doc(256, 256, body, defs), worst


def skin_asset(skin):
    base = f"sprites/skins/{skin['id']}/"
    fields = {
        "RectangleButtonSprite": base + "rectangle-button.svg",
        "NarrowRectangleButtonSprite": base + "narrow-rectangle-button.svg",
        "WideRectangleButtonSprite": base + "wide-rectangle-button.svg",
        "BackToGameSprite": base + "back-to-game.svg",
        "AudioOnSprite": base + "audio-on.svg",
        "AudioOffSprite": base + "audio-off.svg",
        "HowToPlaySprite": base + "how-to-play.svg",
        "SkinsSprite": base + "skins.svg",
        "SettingsSprite": base + "settings.svg",
        "LeaderboardsSprite": base + "leaderboards.svg",
        "ShareSprite": base + "share.svg",
        "backgroundSwapSpeed": skin["swap_speed"],
        "backgroundSwapInterval": skin["swap_interval"],
    }
    return json.dumps({"type": "DefaultGameSkin", "name": skin["name"], "fields": fields}, indent=2) + "\n"


# ---------------------------------------------------------------------------
# Backgrounds: portrait 1080 x 1920, soft and calm
# ---------------------------------------------------------------------------

BW, BH = 1080, 1920


def sky(top, bottom, mid=None):
    stops = [(0, top), (1, bottom)] if mid is None else [(0, top), (0.5, mid), (1, bottom)]
    return lin("sky", 0, 0, 0, BH, stops), E("rect", x=0, y=0, width=BW, height=BH, fill=url("sky"))


def bg_blobs():
    g, base = sky("#FFB38A", "#9C6ADE", "#F27A8A")
    rng = Rng(101)
    defs, body = [g], [base]
    colours = ["#FFE29A", "#FFFFFF", "#FF9AA2", "#B5A8FF", "#FFD1DC"]
    for i in range(9):
        cx, cy, r = rng.uniform(-100, BW + 100), rng.uniform(-100, BH + 100), rng.uniform(280, 560)
        defs.append(rad(f"b{i}", cx, cy, r, [(0, colours[i % 5], 0.55), (1, colours[i % 5], 0)]))
        body.append(E("circle", cx=cx, cy=cy, r=r, fill=url(f"b{i}")))
    return defs, body


def bg_waves():
    g, base = sky("#17346B", "#2F7FB8")
    body = [base]
    for i in range(7):
        y0 = 520 + i * 210
        amp = 70 + 12 * i
        d = f"M0 {y0} C270 {y0 - amp} 540 {y0 + amp} 810 {y0} S1080 {y0 - amp * 0.6} 1080 {y0 - amp * 0.3}"
        d += f" V{BH} H0 Z"
        body.append(E("path", d=d, fill=mix("#5EC8E5", "#FFFFFF", i / 10), fill_opacity=0.10 + 0.02 * i))
    body.append(E("circle", cx=820, cy=300, r=120, fill="#FFFFFF", fill_opacity=0.10))
    return [g], body


def bg_confetti():
    g, base = sky("#FCE3EE", "#DCEBFF")
    rng = Rng(303)
    body = [base]
    colours = ["#FF7AA8", "#6CCFF6", "#FFCA3A", "#8AC926", "#9B7BFF", "#FF9F5A"]
    for i in range(150):
        x, y = rng.uniform(0, BW), rng.uniform(0, BH)
        c, o, rot = rng.pick(colours), rng.uniform(0.35, 0.6), rng.uniform(0, 180)
        kind = rng.pick(["dot", "bar", "tri"])
        s = rng.uniform(10, 22)
        if kind == "dot":
            body.append(E("circle", cx=x, cy=y, r=s * 0.6, fill=c, fill_opacity=o))
        elif kind == "bar":
            body.append(E("rect", x=x - s, y=y - s * 0.3, width=s * 2, height=s * 0.6, rx=s * 0.3, ry=s * 0.3,
                          fill=c, fill_opacity=o, transform=f"rotate({num(rot)} {num(x)} {num(y)})"))
        else:
            body.append(E("polygon", points=pts([(x, y - s), (x + s, y + s * 0.7), (x - s, y + s * 0.7)]),
                          fill=c, fill_opacity=o, transform=f"rotate({num(rot)} {num(x)} {num(y)})"))
    return [g], body


def bg_number_grid():
    g, base = sky("#0F3A4A", "#2E7D6B")
    rng = Rng(404)
    body = [base]
    cols, rows = 6, 11
    for row in range(rows):
        for col in range(cols):
            ch = str(int(rng.uniform(0, 10)) % 10)
            x = 70 + col * 170 + (85 if row % 2 else 0) - 40
            y = 40 + row * 175
            body.append(glyph(ch, x, y, 110, "#FFFFFF", 9, opacity=rng.uniform(0.05, 0.11),
                              rotate=rng.uniform(-12, 12)))
    return [g], body


def bg_rings():
    g, base = sky("#3B1F5E", "#1E0B3A")
    body = [base]
    for cx, cy, n, col in ((120, 1700, 14, "#FF8BD1"), (980, 260, 10, "#8FD3FF")):
        for i in range(n):
            body.append(E("circle", cx=cx, cy=cy, r=80 + i * 70, fill="none", stroke=col,
                          stroke_width=18 if i % 3 == 0 else 6, stroke_opacity=0.05 + 0.06 * ((i + 1) % 3)))
        body.append(E("circle", cx=cx, cy=cy, r=46, fill=col, fill_opacity=0.18))
    return [g], body


def bg_bands():
    g, base = sky("#A8E6CF", "#5FA8D3")
    body = [base]
    for i in range(-3, 9):
        x0 = i * 260
        body.append(E("polygon", points=pts([(x0, BH), (x0 + 130, BH), (x0 + 130 + 1100, 0), (x0 + 1100, 0)]),
                      fill="#FFFFFF", fill_opacity=0.07 if i % 2 else 0.13))
    body.append(E("circle", cx=200, cy=360, r=140, fill="#FFFFFF", fill_opacity=0.16))
    body.append(E("circle", cx=880, cy=1540, r=220, fill="#1B4F72", fill_opacity=0.10))
    return [g], body


def bg_low_poly():
    rng = Rng(707)
    cols, rows = 6, 10
    top, mid, bottom = "#FF9E6D", "#E0607E", "#5B3D8F"
    grid = []
    for r in range(rows + 1):
        line = []
        for c in range(cols + 1):
            x = c * BW / cols + (rng.uniform(-60, 60) if 0 < c < cols else 0)
            y = r * BH / rows + (rng.uniform(-60, 60) if 0 < r < rows else 0)
            line.append((x, y))
        grid.append(line)
    body = []
    for r in range(rows):
        for c in range(cols):
            a, b, cc, d = grid[r][c], grid[r][c + 1], grid[r + 1][c + 1], grid[r + 1][c]
            for tri in ((a, b, cc), (a, cc, d)):
                ty = sum(p[1] for p in tri) / 3 / BH
                base = mix(top, mid, ty * 2) if ty < 0.5 else mix(mid, bottom, (ty - 0.5) * 2)
                shade = mix(base, "#FFFFFF" if rng.r.random() < 0.5 else "#000000", rng.uniform(0, 0.08))
                body.append(E("polygon", points=pts(tri), fill=shade, stroke=shade, stroke_width=1.5))
    return [], body


def bg_bokeh():
    g, base = sky("#0B1433", "#2A1B5C")
    rng = Rng(808)
    colours = ["#6FE7FF", "#FF7AD9", "#FFD36E", "#9D8CFF"]
    defs = [g] + [rad(f"k{i}", 0, 0, 1, [(0, c, 0.6), (0.7, c, 0.25), (1, c, 0)]) for i, c in enumerate(colours)]
    body = [base]
    for i in range(42):
        x, y, r = rng.uniform(0, BW), rng.uniform(0, BH), rng.uniform(30, 150)
        k = int(rng.uniform(0, 4)) % 4
        # The unit gradient is scaled onto each circle, so four gradients serve every dot.
        body.append(E("circle", cx=0, cy=0, r=1, fill=url(f"k{k}"), opacity=rng.uniform(0.3, 0.8),
                      transform=f"translate({num(x)} {num(y)}) scale({num(r)})"))
    return defs, body


def bg_tiles():
    g, base = sky("#C9B8F5", "#7E9CF0")
    rng = Rng(909)
    body = [base]
    for i in range(26):
        s = rng.uniform(90, 220)
        x, y = rng.uniform(-40, BW - s + 40), rng.uniform(-40, BH - s + 40)
        rot = rng.uniform(-25, 25)
        t = f"rotate({num(rot)} {num(x + s / 2)} {num(y + s / 2)})"
        o = rng.uniform(0.12, 0.26)
        body.append(E("rect", x=x, y=y, width=s, height=s, rx=s * 0.22, ry=s * 0.22, fill="#FFFFFF",
                      fill_opacity=o, transform=t))
        if i % 2 == 0:
            ch = str(int(rng.uniform(0, 10)) % 10)
            gh = s * 0.5
            body.append(E("g", glyph(ch, x + s / 2 - gh * 0.3, y + s / 2 - gh / 2, gh, "#4B3FB8", gh * 0.09),
                          transform=t, opacity=0.25))
    return [g], body


def bg_hills():
    g, base = sky("#FFD6A5", "#FF8E72", "#FFB48A")
    body = [base, E("circle", cx=760, cy=760, r=190, fill="#FFF4D6", fill_opacity=0.85),
            E("circle", cx=760, cy=760, r=280, fill="#FFF4D6", fill_opacity=0.18)]
    layers = ["#E9777A", "#C85E7C", "#9C4D80", "#6E3F7C", "#47336B"]
    for i, col in enumerate(layers):
        y = 980 + i * 190
        a = 120 - i * 10
        d = (f"M0 {y} C200 {y - a} 420 {y - a} 560 {y - a * 0.4} C700 {y + a * 0.3} 900 {y - a * 0.8} "
             f"1080 {y - a * 0.2} V{BH} H0 Z")
        body.append(E("path", d=d, fill=col))
    return [g], body


BACKGROUNDS = [bg_blobs, bg_waves, bg_confetti, bg_number_grid, bg_rings, bg_bands, bg_low_poly, bg_bokeh,
               bg_tiles, bg_hills]


# ---------------------------------------------------------------------------
# Game UI sprites
# ---------------------------------------------------------------------------

TILE_FILL = ("#FFFFFF", "#EEF0FA")
TILE_TEXT = "#1F2446"
TARGET_FILL = ("#5A4BD1", "#4536B0")
TARGET_TEXT = "#FFFFFF"


def ui_tile():
    s, lip, r = 192, 12, 40
    defs = [lin("face", 0, 0, 0, s - lip, [(0, TILE_FILL[0]), (1, TILE_FILL[1])])]
    body = [E("rect", x=0, y=lip, width=s, height=s - lip, rx=r, ry=r, fill="#B9BFDC"),
            E("rect", x=0, y=0, width=s, height=s - lip, rx=r, ry=r, fill=url("face")),
            E("rect", x=3, y=3, width=s - 6, height=s - lip - 6, rx=r - 3, ry=r - 3, fill="none",
              stroke="#FFFFFF", stroke_width=3)]
    worst = require_contrast("tile", TILE_TEXT, list(TILE_FILL))
    note = f"9-slice insets: 48 px. Number colour {TILE_TEXT}, worst contrast {worst:.2f}:1."
    return svg_doc(s, s, body, defs, note), worst


def ui_target_tile():
    s, lip, r = 256, 14, 56
    defs = [lin("face", 0, 0, 0, s - lip, [(0, TARGET_FILL[0]), (1, TARGET_FILL[1])])]
    body = [E("rect", x=0, y=lip, width=s, height=s - lip, rx=r, ry=r, fill="#2B1F7A"),
            E("rect", x=0, y=0, width=s, height=s - lip, rx=r, ry=r, fill=url("face")),
            E("rect", x=10, y=10, width=s - 20, height=s - lip - 20, rx=r - 10, ry=r - 10, fill="none",
              stroke="#FFFFFF", stroke_width=4, stroke_opacity=0.35)]
    # Small target marks sit inside the corners so stretching never bends them.
    for cx, cy in ((34, 34), (s - 34, 34), (34, s - lip - 34), (s - 34, s - lip - 34)):
        body.append(E("circle", cx=cx, cy=cy, r=9, fill="none", stroke="#FFC94D", stroke_width=3))
        body.append(E("circle", cx=cx, cy=cy, r=3, fill="#FFC94D"))
    worst = require_contrast("target tile", TARGET_TEXT, list(TARGET_FILL))
    note = f"9-slice insets: 64 px. Number colour {TARGET_TEXT}, worst contrast {worst:.2f}:1."
    return svg_doc(s, s, body, defs, note), worst


def ui_timer_ring():
    # Plain white so the game can tint it (for example red in the last seconds).
    body = [E("circle", cx=128, cy=128, r=112, fill="none", stroke="#FFFFFF", stroke_width=24)]
    return svg_doc(256, 256, body, note="Full ring, white for tinting; filled radially by the game.")


def ui_timer_plate():
    # A full disc behind the clock, white for tinting: the clock reads on it over any background.
    body = [E("circle", cx=128, cy=128, r=128, fill="#FFFFFF")]
    return svg_doc(256, 256, body, note="Disc behind the clock, white for tinting.")


HEART = "M64 112 C58 106 14 80 10 50 C6 26 22 12 40 12 C52 12 60 20 64 28 C68 20 76 12 88 12 " \
        "C106 12 122 26 118 50 C114 80 70 106 64 112 Z"


def ui_life():
    defs = [lin("heart", 0, 12, 0, 112, [(0, "#FF6B7F"), (1, "#D81E45")])]
    body = [E("path", d=HEART, fill="#9E1234", transform="translate(0 4)"),
            E("path", d=HEART, fill=url("heart")),
            E("ellipse", cx=38, cy=38, rx=14, ry=9, fill="#FFFFFF", fill_opacity=0.55,
              transform="rotate(-35 38 38)")]
    return svg_doc(128, 128, body, defs)


def ui_close():
    body = [E("circle", cx=64, cy=64, r=58, fill="#161A2E", fill_opacity=0.85),
            E("circle", cx=64, cy=64, r=54, fill="none", stroke="#FFFFFF", stroke_width=6),
            E("g", E("line", x1=44, y1=44, x2=84, y2=84), E("line", x1=84, y1=44, x2=44, y2=84),
              stroke="#FFFFFF", stroke_width=12, stroke_linecap="round")]
    return svg_doc(128, 128, body)


def target_rings(cx, cy, r, colours, zero_colour, zero_width):
    """Concentric rings with a zero in the bull's-eye: the game's mark."""
    n = len(colours)
    out = [E("circle", cx=cx, cy=cy, r=r * (n - i) / n, fill=c) for i, c in enumerate(colours)]
    zh = r / n * 1.5
    out.append(glyph("0", cx - zh * 0.3, cy - zh / 2, zh, zero_colour, zero_width))
    return out


def app_icon():
    s = 512
    defs = [lin("bg", 0, 0, 0, s, [(0, "#6A5AE0"), (1, "#3A2A9E")]),
            rad("glow", 256, 240, 260, [(0, "#FFFFFF", 0.25), (1, "#FFFFFF", 0)])]
    body = [E("rect", x=0, y=0, width=s, height=s, rx=112, ry=112, fill=url("bg")),
            E("circle", cx=256, cy=240, r=260, fill=url("glow")),
            E("circle", cx=256, cy=270, r=196, fill="#24186E", fill_opacity=0.45)]
    body += target_rings(256, 256, 196, ["#FFFFFF", "#FF6B5B", "#FFFFFF", "#FF6B5B"], "#FFFFFF", 16)
    # Two tiles tucked at the corners hint at the puzzle.
    for x, y, rot, ch in ((50, 340, -14, "7"), (356, 58, 12, "3")):
        t = f"rotate({rot} {x + 53} {y + 53})"
        body.append(E("rect", x=x, y=y, width=106, height=106, rx=24, ry=24, fill="#FFC94D", transform=t))
        body.append(E("g", glyph(ch, x + 53 - 18, y + 23, 60, "#3A2A9E", 11), transform=t))
    return svg_doc(s, s, body, defs)


def house_ad():
    defs = [lin("bg", 0, 0, 0, BH, [(0, "#2B1F7A"), (0.55, "#5A3FC0"), (1, "#FF7A6B")]),
            rad("glow", 540, 860, 620, [(0, "#FFFFFF", 0.28), (1, "#FFFFFF", 0)]),
            lin("cta", 0, 1640, 0, 1780, [(0, "#FFC94D"), (1, "#F59E1B")])]
    rng = Rng(1201)
    body = [E("rect", x=0, y=0, width=BW, height=BH, fill=url("bg"))]
    for row in range(12):
        for col in range(7):
            body.append(glyph(str((row * 7 + col * 3) % 10), 40 + col * 150, 30 + row * 160, 80, "#FFFFFF", 7,
                              opacity=0.06))
    body.append(E("circle", cx=540, cy=860, r=620, fill=url("glow")))
    # Wordmark between the countdown (top left) and the close button (top right).
    ww = word_width("ZERO IN", 120)
    body += word("ZERO IN", (BW - ww) / 2, 250, 120, "#2B1F7A", 26, opacity=0.35)
    body += word("ZERO IN", (BW - ww) / 2 - 6, 244, 120, "#FFFFFF", 22)
    body.append(E("circle", cx=540, cy=880, r=330, fill="#1A1150", fill_opacity=0.35))
    body += target_rings(540, 860, 320, ["#FFFFFF", "#FF6B5B", "#FFFFFF", "#FF6B5B", "#FFFFFF"], "#2B1F7A", 18)
    # Tiles fly in towards the bull's-eye.
    for i, ch in enumerate("47130625"):
        row, col = divmod(i, 4)
        x, y = 90 + col * 240, 1260 + row * 190
        rot = rng.uniform(-10, 10)
        t = f"rotate({num(rot)} {x + 80} {y + 80})"
        body.append(E("g",
                      E("rect", x=x, y=y + 10, width=160, height=150, rx=34, ry=34, fill="#B9BFDC"),
                      E("rect", x=x, y=y, width=160, height=150, rx=34, ry=34, fill="#FFFFFF"),
                      glyph(ch, x + 80 - 24, y + 35, 80, "#2B1F7A", 13), transform=t))
    body.append(E("rect", x=240, y=1650, width=600, height=140, rx=70, ry=70, fill="#A8600A"))
    body.append(E("rect", x=240, y=1640, width=600, height=140, rx=70, ry=70, fill=url("cta")))
    body.append(E("polygon", points=pts([(510, 1672), (510, 1748), (576, 1710)]), fill="#2B1F7A",
                  stroke="#2B1F7A", stroke_width=10, stroke_linejoin="round"))
    return svg_doc(BW, BH, body, defs, "Countdown and close button are drawn by the game over the top corners.")


# ---------------------------------------------------------------------------
# Sounds
# ---------------------------------------------------------------------------

SINE = [(1, 1.0)]
SOFT = [(1, 1.0), (2, 0.25), (3, 0.08)]
TRIANGLE = [(1, 1.0), (3, -1 / 9), (5, 1 / 25), (7, -1 / 49)]
BELL = [(1, 1.0), (2, 0.3), (2.76, 0.12), (5.4, 0.04)]
COIN = [(1, 1.0), (3, 0.18), (5, 0.06)]

NOTE = {"G3": 196.0, "C4": 261.63, "E4": 329.63, "G4": 392.0, "A4": 440.0, "C5": 523.25, "E5": 659.25,
        "G5": 783.99, "B5": 987.77, "C6": 1046.5, "E6": 1318.51, "G6": 1567.98}


class Voice:
    def __init__(self, length):
        self.buf = [0.0] * int(length * SAMPLE_RATE)

    def note(self, start, dur, freq, partials=SINE, amp=1.0, attack=0.005, decay=0.2, glide_to=None,
             vibrato=0.0):
        """Additive tone: linear attack, exponential decay, and a short release so it ends at zero."""
        n0, n = int(start * SAMPLE_RATE), int(dur * SAMPLE_RATE)
        release = min(n // 3, int(0.015 * SAMPLE_RATE))
        phase = 0.0
        for i in range(n):
            if n0 + i >= len(self.buf):
                break
            t = i / SAMPLE_RATE
            f = freq if glide_to is None else freq * (glide_to / freq) ** (i / n)
            if vibrato:
                f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t)
            phase += 2 * math.pi * f / SAMPLE_RATE
            env = min(1.0, t / attack) * math.exp(-t / decay)
            if i > n - release:
                env *= 0.5 - 0.5 * math.cos(math.pi * (n - i) / release)
            s = sum(a * math.sin(k * phase) for k, a in partials)
            self.buf[n0 + i] += amp * env * s


def sound_play_button_click():
    v = Voice(0.32)
    v.note(0.0, 0.12, NOTE["G5"], SOFT, 0.7, decay=0.06)
    v.note(0.07, 0.25, NOTE["C6"], SOFT, 0.9, decay=0.09)
    return v.buf


def sound_game_over():
    v = Voice(1.2)
    for i, (name, dur) in enumerate((("G4", 0.3), ("E4", 0.3), ("C4", 0.3), ("G3", 0.55))):
        v.note(i * 0.21, dur, NOTE[name], TRIANGLE, 0.8, attack=0.02, decay=0.22 if i < 3 else 0.3)
    return v.buf


def sound_set_success():
    v = Voice(0.5)
    v.note(0.0, 0.42, NOTE["C6"], BELL, 0.7, attack=0.003, decay=0.14)
    v.note(0.06, 0.44, NOTE["G6"], BELL, 0.6, attack=0.003, decay=0.15)
    return v.buf


def sound_beat_hi_score():
    v = Voice(1.0)
    for i, name in enumerate(("C5", "E5", "G5")):
        v.note(i * 0.09, 0.16, NOTE[name], SOFT, 0.7, attack=0.006, decay=0.09)
    for name, amp in (("C6", 0.6), ("G5", 0.45), ("E5", 0.4)):
        v.note(0.28, 0.7, NOTE[name], TRIANGLE, amp, attack=0.012, decay=0.32, vibrato=0.004)
    return v.buf


def sound_play_rectangle_click():
    v = Voice(0.08)
    v.note(0.0, 0.075, 720, SOFT, 1.0, attack=0.002, decay=0.022, glide_to=520)
    return v.buf


def sound_buy_success():
    v = Voice(0.42)
    v.note(0.0, 0.09, NOTE["B5"], COIN, 0.8, attack=0.002, decay=0.06)
    v.note(0.075, 0.34, NOTE["E6"], COIN, 0.9, attack=0.002, decay=0.11)
    return v.buf


def sound_buy_failed():
    v = Voice(0.4)
    for start in (0.0, 0.18):
        # Two slightly detuned voices beat gently instead of a harsh square buzz.
        v.note(start, 0.16, 155, TRIANGLE, 0.7, attack=0.012, decay=0.12)
        v.note(start, 0.16, 158.5, TRIANGLE, 0.5, attack=0.012, decay=0.12)
    return v.buf


def sound_button_click():
    v = Voice(0.06)
    v.note(0.0, 0.055, 1150, SINE, 1.0, attack=0.0015, decay=0.016, glide_to=820)
    return v.buf


SOUNDS = {
    "PlayButtonClick": sound_play_button_click,
    "GameOver": sound_game_over,
    "SetSuccess": sound_set_success,
    "BeatHiScore": sound_beat_hi_score,
    "PlayRectangleClick": sound_play_rectangle_click,
    "BuySuccess": sound_buy_success,
    "BuyFailed": sound_buy_failed,
    "ButtonClick": sound_button_click,
}


def short_term_rms(samples, window=0.05):
    w = max(1, int(window * SAMPLE_RATE))
    best, acc = 0.0, 0.0
    sq = [s * s for s in samples]
    for i, v in enumerate(sq):
        acc += v
        if i >= w:
            acc -= sq[i - w]
        best = max(best, acc / min(i + 1, w))
    return math.sqrt(best)


def dbfs(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def finish(samples):
    """Fade the edges, match loudness, keep the peak under the limit, quantise."""
    n = len(samples)
    fin, fout = int(0.002 * SAMPLE_RATE), int(0.012 * SAMPLE_RATE)
    for i in range(fin):
        samples[i] *= i / fin
    for i in range(fout):
        samples[n - 1 - i] *= i / fout
    gain = 10 ** (LOUDNESS_TARGET_DBFS / 20) / short_term_rms(samples)
    peak = max(abs(s) for s in samples) * gain
    limit = 10 ** ((PEAK_LIMIT_DBFS - 0.2) / 20)
    if peak > limit:
        gain *= limit / peak
    return [max(-32767, min(32767, round(s * gain * 32767))) for s in samples]


def write_wav(path, ints):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(struct.pack(f"<{len(ints)}h", *ints))


# ---------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------

def write_text(rel, text):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def background_paths():
    return [f"sprites/backgrounds/background-{i + 1:02d}.svg" for i in range(len(BACKGROUNDS))]


def update_settings():
    """Set only the background pool and the skin list; everything else stays byte for byte."""
    path = os.path.join(ASSETS, "data", "SettingsData.json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    bg = "[\n" + ",\n".join(f'      "{p}"' for p in background_paths()) + "\n    ]"
    skins = "[" + ", ".join(f'"{s["name"]}"' for s in SKINS) + "]"
    for key, value in (("BackgroundSprites", bg), ("GameSkins", skins)):
        text, count = re.subn(rf'("{key}":\s*)\[[^\]]*\]', lambda m: m.group(1) + value, text)
        if count != 1:
            raise ContentError(f"SettingsData.json: expected one \"{key}\" array, found {count}")
    json.loads(text)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generate():
    report = {"buttons": {}, "icons": {}}
    for skin in SKINS:
        folder = f"sprites/skins/{skin['id']}/"
        for name, (w, h) in BUTTON_SIZES.items():
            text, worst = button_svg(skin, w, h)
            write_text(folder + name + ".svg", text)
            report["buttons"][skin["name"]] = min(worst, report["buttons"].get(skin["name"], 99))
        for name in ICONS:
            text, worst = icon_svg(skin, name)
            write_text(folder + name + ".svg", text)
            report["icons"][skin["name"]] = min(worst, report["icons"].get(skin["name"], 99))
        write_text(f"data/skins/{skin['name']}.json", skin_asset(skin))

    for rel, make in zip(background_paths(), BACKGROUNDS):
        defs, body = make()
        write_text(rel, svg_doc(BW, BH, body, defs))

    tile, report["tile"] = ui_tile()
    target, report["target"] = ui_target_tile()
    write_text("sprites/ui/tile.svg", tile)
    write_text("sprites/ui/target-tile.svg", target)
    write_text("sprites/ui/timer-ring.svg", ui_timer_ring())
    write_text("sprites/ui/timer-plate.svg", ui_timer_plate())
    write_text("sprites/ui/life.svg", ui_life())
    write_text("sprites/ui/close.svg", ui_close())
    write_text("sprites/ui/app-icon.svg", app_icon())
    write_text("sprites/ui/house-ad.svg", house_ad())

    os.makedirs(os.path.join(ASSETS, "sounds"), exist_ok=True)
    for name, make in SOUNDS.items():
        write_wav(os.path.join(ASSETS, "sounds", name + ".wav"), finish(make()))

    update_settings()

    print("Text contrast (worst over every surface a label can sit on):")
    for name, c in report["buttons"].items():
        print(f"  {name:9s} buttons, white labels  {c:5.2f}:1   icons, glyph on plate {report['icons'][name]:5.2f}:1")
    print(f"  number tile, {TILE_TEXT} numbers  {report['tile']:5.2f}:1")
    print(f"  target tile, {TARGET_TEXT} number  {report['target']:5.2f}:1")


# ---------------------------------------------------------------------------
# Checking
# ---------------------------------------------------------------------------

def check_svg(path):
    rel = os.path.relpath(path, ASSETS)
    root = ET.parse(path).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    ids = set()
    for el in root.iter():
        tag = el.tag.replace(ns, "")
        if tag not in ALLOWED_TAGS:
            raise ContentError(f"{rel}: <{tag}> is not drawn by the game's SVG loader")
        for attr, value in el.attrib.items():
            if attr not in ALLOWED_ATTRS:
                raise ContentError(f"{rel}: attribute {attr} on <{tag}> is not supported")
            m = re.match(r"url\(#(.+)\)", value)
            if m:
                ids.add(m.group(1))
    defined = {el.get("id") for el in root.iter() if el.get("id")}
    if ids - defined:
        raise ContentError(f"{rel}: references missing gradients {sorted(ids - defined)}")
    for a in ("width", "height", "viewBox"):
        if not root.get(a):
            raise ContentError(f"{rel}: the root needs {a}")
    w, h = float(root.get("width")), float(root.get("height"))
    return rel, w, h


def check_wav(path):
    rel = os.path.relpath(path, ASSETS)
    with wave.open(path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype()) != (1, 2, SAMPLE_RATE, "NONE"):
            raise ContentError(f"{rel}: must be 16-bit PCM mono at {SAMPLE_RATE} Hz")
        n = w.getnframes()
        data = struct.unpack(f"<{n}h", w.readframes(n))
    peak = max(abs(s) for s in data) / 32767
    if dbfs(peak) > PEAK_LIMIT_DBFS:
        raise ContentError(f"{rel}: peak {dbfs(peak):.2f} dBFS is above {PEAK_LIMIT_DBFS} dBFS")
    if abs(data[0]) > 64 or abs(data[-1]) > 64:
        raise ContentError(f"{rel}: starts or ends away from zero, it would click")
    loud = dbfs(short_term_rms([s / 32767 for s in data]))
    return rel, n / SAMPLE_RATE, dbfs(peak), loud


# The colour the clock turns while time is running out (PlayFeedbackUiController.runningOutColor).
RUNNING_OUT_TEXT = "#FF5C6B"


def scene_colour(value):
    """A scene colour "#RRGGBB" or "#RRGGBBAA" as (hex, alpha)."""
    return "#" + value[1:7].upper(), (int(value[7:9], 16) / 255 if len(value) == 9 else 1.0)


def background_colours(rel):
    """Every colour a background draws: the extremes that text over it can meet."""
    with open(os.path.join(ASSETS, rel), encoding="utf-8") as f:
        return sorted(set(c.upper() for c in re.findall(r"#[0-9A-Fa-f]{6}\b", f.read())))


def check_text_over_backgrounds(backgrounds):
    """Each text of a screen against what lies under it: the flat layers of its screen down to the first
    opaque one, or down to every colour of every background. Texts on sprites are checked with the sprites."""
    with open(os.path.join(ASSETS, "scenes", "Game.json"), encoding="utf-8") as f:
        scene = json.load(f)
    under_all = sorted(set(c for rel in backgrounds for c in background_colours(rel)))
    worst = {}
    failures = []

    # Button backgrounds that the skins fill with their sprites.
    skinned = set()

    def collect_skinned(node):
        for component in node.get("components", []):
            skinned.update(component.get("fields", {}).get("buttonBackgrounds", []))
        for child in node.get("children", []):
            collect_skinned(child)

    def walk(node, x, y, w, h, drawn, texts, path):
        path = f"{path}/{node['name']}"
        screen = path.split("/")[2] if path.count("/") >= 2 else node["name"]
        rx, ry, rw, rh = node.get("rect", [0, 0, w, h])
        ax, ay = x + rx, y + ry
        image = node.get("image")
        if image is not None:
            sprite = image.get("sprite", "") or ("skin" if path.lstrip("/") in skinned else "")
            colour, alpha = scene_colour(image.get("color", "#ffffff"))
            # The clock's plate is a flat disc tinted by its colour; other sprites are checked on their own.
            flat = not sprite or sprite.endswith("timer-plate.svg")
            if alpha > 0:
                drawn.append(((ax, ay, rw, rh), colour if flat else None, alpha))
        text = node.get("text")
        if text is not None:
            colours = [text.get("color", "#000000")[:7].upper()]
            if node["name"] == "TimerValue":
                colours.append(RUNNING_OUT_TEXT)
            texts.append((path.lstrip("/"), (ax + rw / 2, ay + rh / 2), colours, list(drawn)))
        for child in node.get("children", []):
            walk(child, ax, ay, rw, rh, drawn, texts, path)

    game = scene["objects"][0]
    collect_skinned(game)
    for screen in game["children"]:
        if screen["name"] in ("Controllers", "Backgrounds"):
            continue
        texts = []
        walk(screen, 0, 0, 360, 640, [], texts, "/Game")
        for name, (cx, cy), colours, drawn in texts:
            stack = [(c, a) for (x, y, w, h), c, a in drawn if x <= cx < x + w and y <= cy < y + h]
            surfaces = list(under_all)
            for colour, alpha in stack:
                if colour is None:
                    surfaces = None
                elif alpha >= 1.0:
                    surfaces = [colour]
                elif surfaces is not None:
                    surfaces = [over(colour, alpha, s) for s in surfaces]
            if surfaces is None:
                continue
            for colour in colours:
                try:
                    worst[name] = min(worst.get(name, 99), require_contrast(name, colour, surfaces))
                except ContentError as e:
                    failures.append(str(e))
    if failures:
        raise ContentError("\n".join(failures))
    return worst


def check():
    svgs = []
    for folder, _, files in os.walk(os.path.join(ASSETS, "sprites")):
        svgs += [os.path.join(folder, f) for f in files if f.endswith(".svg")]
    for path in sorted(svgs):
        rel, w, h = check_svg(path)
        if "/backgrounds/" in path or path.endswith("house-ad.svg"):
            if (w, h) != (BW, BH):
                raise ContentError(f"{rel}: must be {BW} x {BH}")
        if "/skins/" in path and os.path.basename(path)[:-4] in ICONS and (w, h) != (256, 256):
            raise ContentError(f"{rel}: icons are 256 x 256")

    with open(os.path.join(ASSETS, "data", "SettingsData.json"), encoding="utf-8") as f:
        settings = json.load(f)["fields"]
    backgrounds = settings["BackgroundSprites"]
    if len(backgrounds) < 8:
        raise ContentError("fewer than eight backgrounds")
    names = settings["GameSkins"]
    if names != [s["name"] for s in SKINS]:
        raise ContentError(f"GameSkins is {names}")
    for rel in backgrounds:
        if not os.path.isfile(os.path.join(ASSETS, rel)):
            raise ContentError(f"missing background {rel}")
    for name in names:
        with open(os.path.join(ASSETS, "data", "skins", name + ".json"), encoding="utf-8") as f:
            skin = json.load(f)
        if skin["type"] != "DefaultGameSkin" or skin["name"] != name:
            raise ContentError(f"skin {name}: wrong type or name")
        for field, value in skin["fields"].items():
            if field.endswith("Sprite") and not os.path.isfile(os.path.join(ASSETS, value)):
                raise ContentError(f"skin {name}: {field} points at missing {value}")
        if not skin["fields"]["backgroundSwapSpeed"] > 0:
            raise ContentError(f"skin {name}: the cross-fade needs a speed above 0")

    worst = check_text_over_backgrounds(backgrounds)
    lowest = min(worst, key=worst.get)
    print(f"{len(worst)} texts of the screens reach {MIN_TEXT_CONTRAST}:1 over every background; "
          f"the lowest is {lowest} at {worst[lowest]:.2f}:1.")
    print(f"{len(svgs)} SVG files parse and use only supported elements; "
          f"{len(names)} skins and {len(backgrounds)} backgrounds resolve.")
    for name in SOUNDS:
        rel, dur, peak, loud = check_wav(os.path.join(ASSETS, "sounds", name + ".wav"))
        print(f"  {rel:30s} {dur:5.2f} s  peak {peak:6.2f} dBFS  loudest 50 ms {loud:6.2f} dBFS")


def render(out_dir):
    """Rasterises a sample of sprites with the same SDL2_image loader the game uses."""
    lib = ctypes.util.find_library("SDL2_image-2.0") or "libSDL2_image-2.0.so.0"
    try:
        img = ctypes.CDLL(lib)
    except OSError:
        print("SDL2_image is not available; skipping the renders.")
        return
    sdl = ctypes.CDLL(ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0")
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]
    img.IMG_LoadSizedSVG_RW.restype = ctypes.c_void_p
    img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    img.IMG_SavePNG.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    os.makedirs(out_dir, exist_ok=True)
    for folder, _, files in sorted(os.walk(os.path.join(ASSETS, "sprites"))):
        for f in sorted(files):
            if not f.endswith(".svg"):
                continue
            path = os.path.join(folder, f)
            root = ET.parse(path).getroot()
            w, h = int(float(root.get("width"))), int(float(root.get("height")))
            scale = 540 / max(w, h) if max(w, h) > 540 else 1
            rw = sdl.SDL_RWFromFile(path.encode(), b"rb")
            surface = img.IMG_LoadSizedSVG_RW(rw, int(w * scale), int(h * scale))
            if not surface:
                raise ContentError(f"{path}: SDL2_image could not load it")
            name = os.path.relpath(path, os.path.join(ASSETS, "sprites")).replace("/", "_")[:-4] + ".png"
            img.IMG_SavePNG(surface, os.path.join(out_dir, name).encode())
            sdl.SDL_FreeSurface(surface)
    print(f"Rendered every sprite into {out_dir}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="check the files in assets/ without writing")
    parser.add_argument("--render", metavar="DIR", help="rasterise every sprite to PNG in DIR")
    args = parser.parse_args()
    try:
        if not args.check:
            generate()
        check()
        if args.render:
            render(args.render)
    except ContentError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
