#!/usr/bin/env python3
"""One-time conversion of the Terminus bitmap strikes into the checked-in
BDF sources under fonts/src/ (text-6x12.bdf ... text-13x26.bdf).

The text faces cover Windows-1252 codes 32..255.  Terminus (SIL OFL 1.1)
ships in Debian's fonts-terminus as a TrueType file with embedded bitmap
strikes; this script reads the 12, 16, 20 and 24 pixel strikes, places
each glyph in its character cell on the strike's baseline and writes a
BDF file whose ENCODING values are the Windows-1252 byte codes.  The
24 pixel strike (12x24) is centred in the 13x26 cell.

Run it again only to refresh the sources:
    python3 fonts/tools/import_terminus.py [path/to/TerminusTTF.ttf]
"""
import os
import sys

from fontTools.ttLib import TTFont

DEFAULT_TTF = "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "src")

# (strike ppem, cell width, cell height, extra columns left, extra rows on top)
SIZES = [(12, 6, 12, 0, 0), (16, 8, 16, 0, 0), (20, 10, 20, 0, 0), (24, 13, 26, 0, 1)]


def cp1252_char(code):
    try:
        return bytes([code]).decode("cp1252")
    except UnicodeDecodeError:
        return None  # 0x81, 0x8D, 0x8F, 0x90, 0x9D have no character


def strike_glyphs(font, strike_index):
    """glyph name -> (metrics, glyph) for one strike."""
    eblc = font["EBLC"].strikes[strike_index]
    data = font["EBDT"].strikeData[strike_index]
    out = {}
    for sub in eblc.indexSubTables:
        for name in sub.names:
            glyph = data[name]
            metrics = getattr(sub, "metrics", None)
            if metrics is None:
                metrics = glyph.metrics
            out[name] = (metrics, glyph)
    return out, eblc.bitmapSizeTable


def glyph_rows(metrics, glyph):
    """The glyph's rows of 0/1 pixels (EBDT formats 1, 2, 5, 6 and 7)."""
    if hasattr(glyph, "data"):
        glyph.decompile()
    data = glyph.imageData
    fmt = glyph.getFormat()
    rows = []
    for r in range(metrics.height):
        bits = []
        for c in range(metrics.width):
            if fmt in (1, 6):  # byte-aligned rows
                bit = r * ((metrics.width + 7) // 8) * 8 + c
            else:  # bit-aligned rows
                bit = r * metrics.width + c
            bits.append((data[bit // 8] >> (7 - bit % 8)) & 1)
        rows.append(bits)
    return rows


def main():
    ttf = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_TTF
    font = TTFont(ttf, lazy=False)
    cmap = font.getBestCmap()
    ppems = [s.bitmapSizeTable.ppemY for s in font["EBLC"].strikes]
    for ppem, cw, ch, padx, pady in SIZES:
        glyphs, table = strike_glyphs(font, ppems.index(ppem))
        ascent = table.hori.ascender + pady
        lines = [
            "STARTFONT 2.1",
            f"COMMENT Converted from the {ppem} pixel strike of Terminus by fonts/tools/import_terminus.py",
            "COMMENT Copyright (C) 2016 Dimitar Toshkov Zhekov; Copyright (C) 2017 Tilman Blumenbach",
            "COMMENT Licensed under the SIL Open Font License, Version 1.1",
            f"FONT -morvex-text-medium-r-normal--{ch}-{ch * 10}-75-75-c-{cw * 10}-microsoft-cp1252",
            f"SIZE {ch} 75 75",
            f"FONTBOUNDINGBOX {cw} {ch} 0 {ascent - ch}",
            "STARTPROPERTIES 4",
            f"FONT_ASCENT {ascent}",
            f"FONT_DESCENT {ch - ascent}",
            'CHARSET_REGISTRY "microsoft"',
            'CHARSET_ENCODING "cp1252"',
            "ENDPROPERTIES",
        ]
        chars = []
        for code in range(32, 256):
            ch_ = cp1252_char(code)
            cell = [[0] * cw for _ in range(ch)]
            # Codes without a character (127 and the five holes of the code
            # page) stay blank cells.
            name = cmap.get(ord(ch_)) if ch_ is not None and code != 127 else None
            if name is None:
                chars.append((code, cell))
                continue
            if name not in glyphs:
                raise SystemExit(f"strike {ppem}: no bitmap for code {code}")
            metrics, glyph = glyphs[name]
            top = ascent - metrics.BearingY if hasattr(metrics, "BearingY") else ascent - metrics.horiBearingY
            left = (metrics.BearingX if hasattr(metrics, "BearingX") else metrics.horiBearingX) + padx
            for r, bits in enumerate(glyph_rows(metrics, glyph)):
                for c, b in enumerate(bits):
                    y, x = top + r, left + c
                    if b and 0 <= y < ch and 0 <= x < cw:
                        cell[y][x] = 1
            chars.append((code, cell))
        lines.append(f"CHARS {len(chars)}")
        nbytes = (cw + 7) // 8
        for code, cell in chars:
            lines += [f"STARTCHAR c{code:03d}", f"ENCODING {code}", f"SWIDTH {cw * 1000 // ch} 0",
                      f"DWIDTH {cw} 0", f"BBX {cw} {ch} 0 {ascent - ch}", "BITMAP"]
            for row in cell:
                v = 0
                for b in row:
                    v = (v << 1) | b
                v <<= nbytes * 8 - cw
                lines.append(f"{v:0{nbytes * 2}X}")
            lines.append("ENDCHAR")
        lines.append("ENDFONT")
        path = os.path.join(OUT, f"text-{cw}x{ch}.bdf")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
