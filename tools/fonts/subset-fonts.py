#!/usr/bin/python3
"""Makes the game's fonts in assets/fonts from Debian's font packages: League Spartan (OFL, no
reserved font name) in two weights as the game's type, subset to the characters the game draws,
and a few DejaVu Sans Bold symbols the display font lacks (the sound and close icons), which the
game falls back to for a text that needs them.

Usage: subset-fonts.py
Needs (only for this script, not for the build): fonts-league-spartan, fonts-dejavu-core and
python3-fonttools. Run it again when data files start drawing new characters: it reads every
"text" of assets' JSON files and says which characters neither font holds."""
import json
import shutil
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = Path(__file__).resolve().parent
ASSETS = HERE.parent.parent / "assets"
OUT = ASSETS / "fonts"
SPARTAN = Path("/usr/share/fonts/opentype/league-spartan")
DEJAVU = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The game's two weights: FontCache's bold and regular.
WEIGHTS = {"LeagueSpartan-ExtraBold.otf": "LeagueSpartan-ExtraBold.otf",
           "LeagueSpartan-Medium.otf": "LeagueSpartan-Medium.otf"}
SYMBOLS = "DejaVuSans-Bold-Symbols.ttf"
# Besides printable ASCII and what the data files hold: signs that amounts, prices and messages
# may use.
EXTRA = "·×…•€£¥°±−→←↑↓✓✕♪"


def characters_in_data():
    """Every character of the strings in assets' JSON files (texts, labels, names)."""
    found = set()

    def walk(value):
        if isinstance(value, str):
            found.update(value)
        elif isinstance(value, dict):
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)

    for file in ASSETS.rglob("*.json"):
        try:
            walk(json.loads(file.read_text(encoding="utf-8")))
        except (OSError, ValueError) as e:
            sys.exit(f"subset-fonts.py: {file}: {e}")
    return {c for c in found if c.isprintable() and ord(c) > 126}


def centre_capitals(font):
    """League Spartan's line starts at its capitals' top, so a line centred in a button shows its
    capitals and digits high. Raising the ascender to the cap height plus the descender puts them
    in the middle of the line, as the game's layout expects."""
    cap = font["OS/2"].sCapHeight
    descent = -font["hhea"].descent
    ascent = cap + descent
    font["hhea"].ascent = ascent
    font["OS/2"].sTypoAscender = ascent
    font["OS/2"].usWinAscent = ascent
    font["OS/2"].sTypoDescender = -descent
    font["OS/2"].usWinDescent = descent
    font["hhea"].lineGap = font["OS/2"].sTypoLineGap = 0
    return (ascent + descent) / font["head"].unitsPerEm


def write_subset(source, target, text, adjust, hinting=True):
    options = subset.Options()
    options.hinting = hinting
    options.layout_features = ["kern", "liga", "tnum", "lnum"]
    options.name_IDs = ["*"]  # keep the copyright and licence names
    options.notdef_outline = True
    font = TTFont(str(source))
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    line = adjust(font) if adjust else None
    font.save(str(target))
    return font, line


def main():
    for needed in [SPARTAN / s for s in WEIGHTS] + [DEJAVU]:
        if not needed.exists():
            sys.exit(f"subset-fonts.py: {needed} is missing (Debian: fonts-league-spartan fonts-dejavu-core)")
    drawn = {chr(c) for c in range(32, 127)} | characters_in_data() | set(EXTRA)
    spartan = TTFont(str(SPARTAN / next(iter(WEIGHTS)))).getBestCmap()
    dejavu = TTFont(str(DEJAVU)).getBestCmap()
    own = "".join(sorted(c for c in drawn if ord(c) in spartan))
    symbols = "".join(sorted(c for c in drawn if ord(c) not in spartan and ord(c) in dejavu))
    missing = sorted(c for c in drawn if ord(c) not in spartan and ord(c) not in dejavu)
    OUT.mkdir(exist_ok=True)
    for source, target in WEIGHTS.items():
        font, line = write_subset(SPARTAN / source, OUT / target, own, centre_capitals)
        print(f"{target}: {len(font.getGlyphOrder())} glyphs, line {line:.3f} em, {(OUT / target).stat().st_size} bytes")
    # A few icons: the hinting programs would outweigh their outlines.
    font, _ = write_subset(DEJAVU, OUT / SYMBOLS, symbols, None, hinting=False)
    print(f"{SYMBOLS}: {symbols} ({(OUT / SYMBOLS).stat().st_size} bytes)")
    shutil.copyfile("/usr/share/doc/fonts-league-spartan/copyright", OUT / "LICENSE-LeagueSpartan.txt")
    if missing:
        print(f"no font holds: {' '.join(missing)} ({', '.join(f'U+{ord(c):04X}' for c in missing)})")


if __name__ == "__main__":
    main()
