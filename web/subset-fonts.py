#!/usr/bin/env python3
"""The page's fonts cut to what it draws: python3 web/subset-fonts.py OUT STRINGS FONT...

Whole Unicode blocks of the Latin, Greek and Cyrillic scripts stay, since a player's name is free text
in any language those scripts write, together with the punctuation, digits and signs the game's texts
and number formats use; every character of the string tables is kept too, whatever its block. Hinting
goes: the page draws at a phone's density, where FreeType's own light hinting does as well.
"""
import json
import pathlib
import subprocess
import sys
import tempfile

# (first, last, why), inclusive.
KEPT = [
    (0x0020, 0x007E, "Basic Latin"),
    (0x00A0, 0x00FF, "Latin-1 Supplement: Western European letters, no-break space, signs"),
    (0x0100, 0x017F, "Latin Extended-A: Central European, Baltic, Turkish letters"),
    (0x0180, 0x024F, "Latin Extended-B: Romanian, Croatian digraphs, African letters"),
    (0x0250, 0x02AF, "IPA Extensions, written in some African orthographies"),
    (0x02B0, 0x02FF, "Spacing Modifier Letters: apostrophes and tone marks used in names"),
    (0x0300, 0x036F, "Combining Diacritical Marks, for names typed in decomposed form"),
    (0x0370, 0x03FF, "Greek and Coptic"),
    (0x0400, 0x04FF, "Cyrillic"),
    (0x0500, 0x052F, "Cyrillic Supplement"),
    (0x1D00, 0x1DBF, "Phonetic Extensions (small capitals used in stylised names)"),
    (0x1E00, 0x1EFF, "Latin Extended Additional: Vietnamese, Welsh"),
    (0x1F00, 0x1FFF, "Greek Extended: polytonic Greek"),
    (0x2000, 0x206F, "General Punctuation: dashes, quotes, ellipsis, per mille, narrow spaces"),
    (0x2070, 0x209F, "Superscripts and Subscripts"),
    (0x20A0, 0x20CF, "Currency Symbols"),
    (0x2100, 0x214F, "Letterlike Symbols: numero sign, trade mark"),
    (0x2190, 0x21FF, "Arrows (the results screen's new best)"),
    (0x2212, 0x2212, "Minus sign"),
    (0x2C60, 0x2C7F, "Latin Extended-C"),
    (0x2DE0, 0x2DFF, "Cyrillic Extended-A"),
    (0xA640, 0xA69F, "Cyrillic Extended-B"),
    (0xA720, 0xA7FF, "Latin Extended-D"),
    (0xFB00, 0xFB06, "Latin ligatures"),
    (0xFFFD, 0xFFFD, "Replacement character, drawn for text that is not valid UTF-8"),
]


def strings_text(folder):
    text = set()
    for table in sorted(pathlib.Path(folder).glob("*.json")):
        for key, value in json.loads(table.read_text(encoding="utf-8")).items():
            text.update(key)
            text.update(value if isinstance(value, str) else "")
    return "".join(sorted(text))


def main(out, strings, fonts):
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    unicodes = ",".join(f"U+{first:04X}-{last:04X}" for first, last, _ in KEPT)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as text:
        text.write(strings_text(strings))
        text.flush()
        for font in fonts:
            target = out / pathlib.Path(font).name
            subprocess.run(["pyftsubset", font, f"--unicodes={unicodes}", f"--text-file={text.name}",
                            "--layout-features=*", "--no-hinting",
                            "--name-IDs=*", "--notdef-outline", f"--output-file={target}.part"],
                           check=True)
            pathlib.Path(f"{target}.part").replace(target)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
