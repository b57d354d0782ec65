#!/usr/bin/env python3
"""Builds the terminal's ten font files from the sources in fonts/src/.

    mkfonts.py OUTPUT_DIR

Writes into OUTPUT_DIR:
  morvex1_.fon .. morvex4_.fon   text faces "morvex1".."morvex4"
                                 (cells 6x12, 8x16, 10x20, 13x26; Windows-1252 32..255)
  mvline1_.fon .. mvline4_.fon   line-drawing faces "mvline1".."mvline4"
                                 (same cells; control-code glyphs at 224..255)
  mvtel___.fon                   "Morvex Large" (10x20 and 13x26 text;
                                 control-code glyphs at 224..255)
  mvtep___.ttf                   "Morvex Printer", TrueType, scalable:
                                 line-drawing set and control-code glyphs at 224..255

The .fon files are 16-bit Windows font libraries: an NE executable whose
resources are one FONTDIR and one raster FNT 2.0 font per size.  Face
names are matched without regard to case, so "Morvex1".."Morvex4" (the
caption and panel faces) are the text faces "morvex1".."morvex4".

Only the Python standard library is needed for the .fon files; the
TrueType file needs fontTools (Debian: python3-fonttools).  The output is
the same byte for byte on every run.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "src")

CELLS = [(6, 12), (8, 16), (10, 20), (13, 26)]

# Two-letter names of the control codes 0..31, drawn at 224..255.
CONTROL_NAMES = [
    "NU", "SH", "SX", "EX", "ET", "EQ", "AK", "BL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
    "DL", "D1", "D2", "D3", "D4", "NK", "SY", "EB", "CN", "EM", "SB", "EC", "FS", "GS", "RS", "US",
]

# The line-drawing set: character -> the strokes from the cell's centre
# (l = left, r = right, u = up, d = down) or "block".
LINE_DRAWING = {
    ",": "lr",     # horizontal line
    ".": "ud",     # vertical line
    "r": "rd",     # upper-left corner
    "t": "ld",     # upper-right corner
    "f": "ru",     # lower-left corner
    "g": "lu",     # lower-right corner
    "5": "udr",    # left tee
    "6": "udl",    # right tee
    "8": "lru",    # bottom tee
    "7": "lrd",    # top tee
    "/": "lrud",   # cross
    "c": "block",  # solid block
}

# The FNT copyright field (60 bytes): the notice of the text glyphs' source.
COPYRIGHT = "(C) 2016 D. T. Zhekov, 2017 T. Blumenbach. SIL OFL 1.1"


# --------------------------------------------------------------------------
# Sources


def read_bdf(path):
    """code -> rows (lists of 0/1) and (width, height, ascent) of a BDF font
    whose glyphs all fill their cell (as the checked-in sources do)."""
    glyphs = {}
    width = height = ascent = None
    with open(path) as f:
        lines = [ln.rstrip("\n") for ln in f]
    i = 0
    while i < len(lines):
        words = lines[i].split()
        if not words:
            i += 1
            continue
        if words[0] == "FONTBOUNDINGBOX":
            width, height = int(words[1]), int(words[2])
        elif words[0] == "FONT_ASCENT":
            ascent = int(words[1])
        elif words[0] == "STARTCHAR":
            code = None
            bbx = None
            i += 1
            while lines[i].split()[0] != "BITMAP":
                w = lines[i].split()
                if w[0] == "ENCODING":
                    code = int(w[1])
                elif w[0] == "BBX":
                    bbx = tuple(int(v) for v in w[1:5])
                i += 1
            if bbx is None or bbx[0] != width or bbx[1] != height:
                raise SystemExit(f"{path}: glyph {code} does not fill the cell")
            rows = []
            for r in range(height):
                i += 1
                value = int(lines[i], 16)
                nbits = len(lines[i].strip()) * 4
                rows.append([(value >> (nbits - 1 - c)) & 1 for c in range(width)])
            glyphs[code] = rows
        i += 1
    if width is None or ascent is None:
        raise SystemExit(f"{path}: missing FONTBOUNDINGBOX or FONT_ASCENT")
    return glyphs, (width, height, ascent)


def read_small_letters(path):
    """(set, char) -> rows, from the simple text format of small-letters.txt."""
    out = {}
    key = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#") and " " in line:
                continue
            if line[0] in ".#" and key is not None:
                out[key].append([1 if ch == "#" else 0 for ch in line])
            else:
                size, ch = line.split()
                key = (size, ch)
                out[key] = []
    return out


# --------------------------------------------------------------------------
# Drawn glyphs


def blank(w, h):
    return [[0] * w for _ in range(h)]


def line_weight(w):
    return 1 if w <= 8 else 2


def draw_line_glyph(strokes, w, h):
    """A line-drawing glyph whose strokes reach the cell's edges, so that
    neighbouring cells join."""
    g = blank(w, h)
    if strokes == "block":
        return [[1] * w for _ in range(h)]
    t = line_weight(w)
    cx = (w - t) // 2          # first column of the vertical stroke
    cy = (h - t) // 2          # first row of the horizontal stroke

    def fill(x0, x1, y0, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                g[y][x] = 1

    if "l" in strokes:
        fill(0, cx + t, cy, cy + t)
    if "r" in strokes:
        fill(cx, w, cy, cy + t)
    if "u" in strokes:
        fill(cx, cx + t, 0, cy + t)
    if "d" in strokes:
        fill(cx, cx + t, cy, h)
    return g


def control_layout(w, h):
    """(letter set, scale) for the control-code glyphs of a cell size."""
    if w >= 13:
        return "3x5", 2
    if h >= 16 and w >= 8:
        return "5x7", 1
    return "3x5", 1


def draw_control_glyph(name, w, h, letters):
    """Two small letters: the first at the top left, the second below it at
    the right, as the terminal shows control codes in display-functions mode."""
    g = blank(w, h)
    size, s = control_layout(w, h)
    lw, lh = (int(v) for v in size.split("x"))
    gap = 1
    total = 2 * lh * s + gap
    y_top = max(0, (h - total) // 2)
    places = [(0, y_top), (w - lw * s, y_top + lh * s + gap)]
    for ch, (x0, y0) in zip(name, places):
        rows = letters[(size, ch)]
        for r, bits in enumerate(rows):
            for c, b in enumerate(bits):
                if not b:
                    continue
                for dy in range(s):
                    for dx in range(s):
                        x, y = x0 + c * s + dx, y0 + r * s + dy
                        if 0 <= x < w and 0 <= y < h:
                            g[y][x] = 1
    return g


def text_glyphs(cell):
    w, h = cell
    glyphs, (bw, bh, ascent) = read_bdf(os.path.join(SRC, f"text-{w}x{h}.bdf"))
    if (bw, bh) != (w, h):
        raise SystemExit(f"text-{w}x{h}.bdf has cells of {bw}x{bh}")
    for code in range(32, 256):
        glyphs.setdefault(code, blank(w, h))
    return glyphs, ascent


def add_control_glyphs(glyphs, cell, letters):
    """The control-code glyphs over 224..255: code c at 224 + c."""
    w, h = cell
    for i, name in enumerate(CONTROL_NAMES):
        glyphs[224 + i] = draw_control_glyph(name, w, h, letters)


def line_glyphs(cell, letters):
    """The line-drawing face: the text glyphs, the line-drawing set over
    its positions, and the control-code glyphs at 224..255."""
    w, h = cell
    glyphs, ascent = text_glyphs(cell)
    glyphs = dict(glyphs)
    for ch, strokes in LINE_DRAWING.items():
        glyphs[ord(ch)] = draw_line_glyph(strokes, w, h)
    add_control_glyphs(glyphs, cell, letters)
    return glyphs, ascent


def large_glyphs(cell, letters):
    """The face of the user-key dialog's boxes: the text glyphs, with the
    control-code glyphs at 224..255 so that a command string's control
    characters show by name."""
    glyphs, ascent = text_glyphs(cell)
    glyphs = dict(glyphs)
    add_control_glyphs(glyphs, cell, letters)
    return glyphs, ascent


# --------------------------------------------------------------------------
# Windows raster font (FNT 2.0) and the NE font library around it

FNT_HEADER_SIZE = 118
# The character set byte.  The glyphs are Windows-1252 (ANSI, 0), but
# FreeType gives an FNT font of any set other than the Macintosh one (77) a
# character map that nothing selects, so Qt and fontconfig would find no
# character in it.  With 77 FreeType's map is selected and it maps a code
# to the glyph at that position unchanged, for every set alike: character
# code N (QChar(N), N = 32..255) draws the glyph of byte N.
FNT_CHARSET = 77
FIRST_CHAR = 32
LAST_CHAR = 255


def build_fnt(face, glyphs, cell, ascent, resolution=96):
    """A raster FNT 2.0 resource: fixed pitch, ANSI character set, one
    glyph per code FIRST_CHAR..LAST_CHAR plus the trailing blank entry."""
    w, h = cell
    count = LAST_CHAR - FIRST_CHAR + 1
    table_size = (count + 1) * 4
    bits_offset = FNT_HEADER_SIZE + table_size
    width_bytes = (w + 7) // 8

    bitmaps = bytearray()
    table = bytearray()
    codes = list(range(FIRST_CHAR, LAST_CHAR + 1)) + [None]
    for code in codes:
        rows = glyphs.get(code, blank(w, h)) if code is not None else blank(w, h)
        table += struct.pack("<HH", w, bits_offset + len(bitmaps))
        # Column-major: all rows of the first 8 columns, then the next 8 ...
        for col in range(width_bytes):
            for r in range(h):
                v = 0
                for b in range(8):
                    x = col * 8 + b
                    if x < w and rows[r][x]:
                        v |= 0x80 >> b
                bitmaps.append(v)
    face_offset = bits_offset + len(bitmaps)
    face_bytes = face.encode("ascii") + b"\0"
    total = face_offset + len(face_bytes)
    if total > 0xFFFF:
        raise SystemExit(f"{face} {w}x{h}: too large for FNT 2.0")

    points = (h * 72 + resolution // 2) // resolution
    assert len(COPYRIGHT) < 60
    copyright_ = COPYRIGHT.encode("ascii").ljust(60, b"\0")
    header = struct.pack(
        "<HI60sHHHHHHHBBBHBHHBHHBBBBHIIIIB",
        0x0200,           # dfVersion
        total,            # dfSize
        copyright_,       # dfCopyright
        0,                # dfType: raster
        points,           # dfPoints
        resolution,       # dfVertRes
        resolution,       # dfHorizRes
        ascent,           # dfAscent
        0,                # dfInternalLeading
        0,                # dfExternalLeading
        0, 0, 0,          # dfItalic, dfUnderline, dfStrikeOut
        400,              # dfWeight
        FNT_CHARSET,      # dfCharSet
        w,                # dfPixWidth: fixed pitch
        h,                # dfPixHeight
        0x30,             # dfPitchAndFamily: FF_MODERN, fixed pitch (bit 0 clear)
        w,                # dfAvgWidth
        w,                # dfMaxWidth
        FIRST_CHAR,       # dfFirstChar
        LAST_CHAR,        # dfLastChar
        0,                # dfDefaultChar (relative to dfFirstChar: the blank)
        0,                # dfBreakChar (relative: the blank)
        width_bytes * count,  # dfWidthBytes
        0,                # dfDevice
        face_offset,      # dfFace
        0,                # dfBitsPointer
        bits_offset,      # dfBitsOffset
        0,                # dfReserved
    )
    assert len(header) == FNT_HEADER_SIZE
    data = header + table + bitmaps + face_bytes
    assert len(data) == total
    return bytes(data)


def pascal(s):
    b = s.encode("ascii")
    return bytes([len(b)]) + b


def build_fon(module, description, fonts):
    """An NE font library holding the given FNT resources (list of
    (face, fnt bytes)) and their FONTDIR."""
    align_shift = 4
    align = 1 << align_shift

    # FONTDIR: count, then per font its ordinal, the first 113 header
    # bytes, an empty device name and the face name.
    fontdir = bytearray(struct.pack("<H", len(fonts)))
    for i, (face, fnt) in enumerate(fonts):
        fontdir += struct.pack("<H", i + 1) + fnt[:113] + b"\0" + face.encode("ascii") + b"\0"
    fontdir = bytes(fontdir)

    mz = bytearray(64)
    mz[0:2] = b"MZ"
    struct.pack_into("<H", mz, 2, 64 + 64)      # bytes on the last page (whole stub)
    struct.pack_into("<H", mz, 4, 1)            # pages
    struct.pack_into("<H", mz, 8, 4)            # header paragraphs
    struct.pack_into("<H", mz, 0x18, 0x40)      # relocation table offset
    stub_code = (b"\x0e\x1f\xba\x0e\x00\xb4\x09\xcd\x21\xb8\x01\x4c\xcd\x21"
                 b"This is a Windows font file.\r\n$")
    stub = bytes(mz) + stub_code.ljust(64, b"\0")
    ne_offset = len(stub)
    stub = stub[:0x3C] + struct.pack("<I", ne_offset) + stub[0x40:]

    # Resource table (offsets relative to the NE header).
    restab_off = 0x40
    types_size = 2 + (8 + 12) + (8 + 12 * len(fonts)) + 2
    names_off = types_size                       # relative to the resource table
    res_names = pascal("FONTDIR") + b"\0"
    restab_len = types_size + len(res_names)
    resident_off = restab_off + restab_len
    resident = pascal(module) + struct.pack("<H", 0) + b"\0"
    modtab_off = resident_off + len(resident)
    imptab_off = modtab_off                      # no module references
    imported = b"\0"
    enttab_off = imptab_off + len(imported)
    entries = b"\0\0"
    nonres = pascal(description) + struct.pack("<H", 0) + b"\0"
    nonres_abs = ne_offset + enttab_off + len(entries)

    # Resource data, aligned.
    pos = nonres_abs + len(nonres)

    def aligned(p):
        return (p + align - 1) // align * align

    placed = []
    for blob in [fontdir] + [fnt for _, fnt in fonts]:
        pos = aligned(pos)
        placed.append((pos, blob))
        pos += len(blob)
    file_size = aligned(pos)

    rt = bytearray(struct.pack("<H", align_shift))
    # FONTDIR, named "FONTDIR".
    off, blob = placed[0]
    rt += struct.pack("<HHI", 0x8007, 1, 0)
    rt += struct.pack("<HHHHHH", off >> align_shift, (len(blob) + align - 1) >> align_shift,
                      0x0C50, names_off, 0, 0)
    # FONT resources with ordinals 1..n.
    rt += struct.pack("<HHI", 0x8008, len(fonts), 0)
    for i, (off, blob) in enumerate(placed[1:]):
        rt += struct.pack("<HHHHHH", off >> align_shift, (len(blob) + align - 1) >> align_shift,
                          0x1C30, 0x8001 + i, 0, 0)
    rt += struct.pack("<H", 0)
    assert len(rt) == types_size
    rt += res_names

    ne = struct.pack(
        "<2sBBHHIHHHHIIHHHHHHHHIHHHBBHHHH",
        b"NE", 5, 10,
        enttab_off, len(entries),
        0,                      # CRC
        0x8300,                 # library module, Windows API
        0, 0, 0,                # auto data segment, heap, stack
        0, 0,                   # CS:IP, SS:SP
        0, 0,                   # segments, module references
        len(nonres),
        restab_off,             # segment table (empty)
        restab_off,
        resident_off,
        modtab_off,
        imptab_off,
        nonres_abs,
        0,                      # movable entries
        align_shift,
        0,                      # resource segments
        2,                      # target: Windows
        0,
        0, 0, 0,
        0x0300,                 # expected Windows version 3.0
    )
    assert len(ne) == 0x40

    out = bytearray(stub)
    out += ne + rt + resident + imported + entries
    assert len(out) == nonres_abs
    out += nonres
    for off, blob in placed:
        out += b"\0" * (off - len(out))
        out += blob
    out += b"\0" * (file_size - len(out))
    return bytes(out)


# --------------------------------------------------------------------------
# TrueType printer face


def build_printer_ttf(path, letters):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    gw, gh = 12, 20          # design grid in pixels
    unit = 50                # font units per grid pixel: advance 600, em 1000
    descent_px = 4
    glyph_order = [".notdef", "space"]
    cmap = {32: "space"}
    bitmaps = {".notdef": blank(gw, gh), "space": blank(gw, gh)}
    for ch, strokes in LINE_DRAWING.items():
        name = f"line{ord(ch):03d}"
        glyph_order.append(name)
        cmap[ord(ch)] = name
        bitmaps[name] = draw_line_glyph(strokes, gw, gh)
    for i, cname in enumerate(CONTROL_NAMES):
        name = f"ctl{i:02d}"
        glyph_order.append(name)
        cmap[224 + i] = name
        bitmaps[name] = draw_control_glyph(cname, gw, gh, letters)

    def outline(rows):
        pen = TTGlyphPen(None)
        for r, bits in enumerate(rows):
            c = 0
            while c < gw:
                if not bits[c]:
                    c += 1
                    continue
                start = c
                while c < gw and bits[c]:
                    c += 1
                x0, x1 = start * unit, c * unit
                y1 = (gh - descent_px - r) * unit
                y0 = y1 - unit
                # Clockwise, as TrueType wants outer contours.
                pen.moveTo((x0, y0))
                pen.lineTo((x0, y1))
                pen.lineTo((x1, y1))
                pen.lineTo((x1, y0))
                pen.closePath()
        return pen.glyph()

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({n: outline(bitmaps[n]) for n in glyph_order})
    fb.setupHorizontalMetrics({n: (gw * unit, 0) for n in glyph_order})
    ascent, descent = (gh - descent_px) * unit, descent_px * unit
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({
        "familyName": "Morvex Printer",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Morvex Printer Regular 1.0",
        "fullName": "Morvex Printer",
        "psName": "MorvexPrinter-Regular",
        "version": "Version 1.0",
        "copyright": "Morvex project",
    })
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, xAvgCharWidth=gw * unit,
                achVendID="MVRX",
                ulUnicodeRange1=1, ulCodePageRange1=1)
    fb.setupPost(isFixedPitch=1)
    panose = fb.font["OS/2"].panose
    panose["bFamilyType"], panose["bProportion"] = 2, 9  # Latin text, monospaced
    fb.updateHead(created=0, modified=0)
    fb.font["head"].flags |= 1 << 3
    fb.font.recalcTimestamp = False  # the same bytes on every build
    fb.save(path)


# --------------------------------------------------------------------------


def main(argv):
    if len(argv) != 2:
        raise SystemExit("usage: mkfonts.py OUTPUT_DIR")
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    letters = read_small_letters(os.path.join(SRC, "small-letters.txt"))

    def write(name, data):
        tmp = os.path.join(out, name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, os.path.join(out, name))

    for i, cell in enumerate(CELLS, start=1):
        w, h = cell
        glyphs, ascent = text_glyphs(cell)
        face = f"morvex{i}"
        fnt = build_fnt(face, glyphs, cell, ascent)
        write(f"morvex{i}_.fon", build_fon(face.upper(), f"FONTRES 100,96,96 : {face} {w}x{h}",
                                           [(face, fnt)]))
        glyphs, ascent = line_glyphs(cell, letters)
        face = f"mvline{i}"
        fnt = build_fnt(face, glyphs, cell, ascent)
        write(f"mvline{i}_.fon", build_fon(face.upper(), f"FONTRES 100,96,96 : {face} {w}x{h}",
                                           [(face, fnt)]))

    large = []
    for cell in CELLS[2:]:
        glyphs, ascent = large_glyphs(cell, letters)
        large.append(("Morvex Large", build_fnt("Morvex Large", glyphs, cell, ascent)))
    write("mvtel___.fon", build_fon("MORVEXLARGE", "FONTRES 100,96,96 : Morvex Large", large))

    tmp = os.path.join(out, "mvtep___.ttf.tmp")
    build_printer_ttf(tmp, letters)
    os.replace(tmp, os.path.join(out, "mvtep___.ttf"))


if __name__ == "__main__":
    main(sys.argv)
