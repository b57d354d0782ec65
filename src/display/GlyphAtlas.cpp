#include "display/GlyphAtlas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mv {

namespace {

// Windows-1252 positions 128-159.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A 3x5 pixel alphabet for the control-code glyphs (two stacked letters).
struct Tiny { char c; const char* r[5]; };
// Rows run from top to bottom and '#' marks ink; DrawControlGlyph relies on five rows of three
// characters.
const Tiny kTiny[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}}, {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}}, {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}}, {'4', {"#.#", "#.#", "###", "..#", "..#"}},
};

// Null for a character without a picture; DrawControlGlyph then leaves that half of the cell
// blank.
const Tiny* TinyOf(char c)
{
    for (const Tiny& t : kTiny)
        if (t.c == c) return &t;
    return nullptr;
}

// Mnemonics of the control codes 0-31.
const char* const kControlNames[32] = {
    "NU", "SH", "SX", "EX", "ET", "EQ", "AK", "BL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
    "DL", "D1", "D2", "D3", "D4", "NK", "SY", "EB", "CN", "EM", "SB", "EC", "FS", "GS", "RS", "US",
};

// Pixels outside the cell are dropped, since they would land in the next row or in another glyph's
// mask. The code is not checked and must be 0 to 255. In an 8x16 cell, code 65 at x 3, y 2 is byte
// 65 * 128 + 2 * 8 + 3 = 8339.
void SetInk(GlyphAtlas& a, int code, int x, int y)
{
    if (x < 0 || y < 0 || x >= a.cellW || y >= a.cellH) return;
    a.mask[static_cast<size_t>(code) * a.cellW * a.cellH + static_cast<size_t>(y) * a.cellW + x] = 1;
}

void ClearGlyph(GlyphAtlas& a, int code)
{
    std::fill_n(a.mask.begin() + static_cast<size_t>(code) * a.cellW * a.cellH,
                a.cellW * a.cellH, 0);
}

// Two stacked letters from the tiny alphabet, scaled by whole pixels.
void DrawControlGlyph(GlyphAtlas& a, int code, const char* name)
{
    ClearGlyph(a, code);
    // An 8x16 cell gives scale 1, letters 5 high, gap 2, x0 2 and letter tops at rows 2 and 9. A
    // 13x26 cell gives scale 2, letters 10 high, gap 2, x0 3 and tops at rows 2 and 14.
    int scale = std::max(1, std::min(a.cellW / 4, a.cellH / 12));
    int letterH = 5 * scale;
    int gap = std::max(1, (a.cellH - 2 * letterH) / 3);
    int x0 = std::max(0, (a.cellW - 3 * scale) / 2);
    for (int k = 0; k < 2; ++k) {
        const Tiny* t = TinyOf(name[k]);
        if (!t) continue;
        int y0 = gap + k * (letterH + gap);
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                if (t->r[gy][gx] != '#') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        SetInk(a, code, x0 + gx * scale + sx, y0 + gy * scale + sy);
            }
    }
}

// The line-drawing positions drawn by hand: lines through the cell's middle
// that reach its edges, so neighbouring cells join.
bool DrawLineGlyph(GlyphAtlas& a, int code)
{
    bool left = false, right = false, up = false, down = false, block = false;
    switch (code) {
    case ',': left = right = true; break;
    case '.': up = down = true; break;
    case 'r': right = down = true; break;
    case 't': left = down = true; break;
    case 'f': right = up = true; break;
    case 'g': left = up = true; break;
    case '5': up = down = right = true; break;
    case '6': up = down = left = true; break;
    case '8': left = right = up = true; break;
    case '7': left = right = down = true; break;
    case '/': left = right = up = down = true; break;
    case 'c': block = true; break;
    default: return false;
    }
    ClearGlyph(a, code);
    // Strokes are 2 pixels thick from a cell height of 20 on. The middle stroke lies at column 3
    // and row 7 of an 8x16 cell, and at columns 5-6 and rows 12-13 of a 13x26 cell.
    int t = a.cellH >= 20 ? 2 : 1;
    int mx = (a.cellW - t) / 2;
    int my = (a.cellH - t) / 2;
    for (int y = 0; y < a.cellH; ++y)
        for (int x = 0; x < a.cellW; ++x) {
            bool inH = y >= my && y < my + t;
            bool inV = x >= mx && x < mx + t;
            // A half stroke runs from the edge through the full thickness of the middle, so the
            // two arms of a corner overlap and close it. For 'r' in an 8x16 cell that is row 7
            // from column 3 to 7 and column 3 from row 7 to 15.
            bool ink = block
                || (inH && ((left && x < mx + t) || (right && x >= mx)))
                || (inV && ((up && y < my + t) || (down && y >= my)));
            if (ink) SetInk(a, code, x, y);
        }
    return true;
}

// Renders the glyphs of a font into the atlas; false when nothing usable.
// The terminal's own faces hold the glyph of byte N at QChar(N); the system's
// stand-in font is asked for the Windows-1252 character of the byte. Each
// glyph is drawn by its index, without text layout, so that every code keeps
// its picture (layout would hide the soft hyphen, 173, for one).
bool RenderFromFont(GlyphAtlas& a, const QFont& font, bool fitToCell)
{
    QFont f = font;
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap
                                            | QFont::NoFontMerging));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (fitToCell) {
        // The largest pixel size whose line height and 'M' width both fit wins; if nothing down to
        // 5 fits, the font stays at 5.
        int px = a.cellH;
        for (; px > 4; --px) {
            f.setPixelSize(px);
            QFontMetrics fm(f);
            if (fm.height() <= a.cellH && fm.horizontalAdvance(QLatin1Char('M')) <= a.cellW) break;
        }
    }
    QFontMetrics fm(f);
    int ascent = fm.ascent();
    if (fitToCell) ascent += std::max(0, (a.cellH - fm.height()) / 2);

    const QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid()) return false;
    // Codes 0 to 31 are left out, so position 0 of the string is code 32. A code is one UTF-16
    // unit here, and the size check below makes sure that indexes[code - 32] exists and belongs to
    // its code.
    QString codes;
    for (int code = 32; code < 256; ++code)
        codes += QChar(fitToCell ? Cp1252ToUnicode(static_cast<unsigned char>(code))
                                 : static_cast<char16_t>(code));
    const QList<quint32> indexes = raw.glyphIndexesForString(codes);
    if (indexes.size() != codes.size()) return false;

    QImage cell(a.cellW, a.cellH, QImage::Format_ARGB32_Premultiplied);
    // One painter draws every glyph, each on the cleared cell.
    QPainter p(&cell);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(raw);
    const QList<QPointF> origin{QPointF(0, ascent)};
    bool anyInk = false;
    for (int code = 32; code < 256; ++code) {
        const quint32 index = indexes[code - 32];
        if (index == 0) continue;  // not in the font: the cell stays blank
        // Source mode overwrites the cell with transparency; a transparent fill in SourceOver mode
        // would leave the previous glyph standing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(cell.rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        run.setGlyphIndexes({index});
        run.setPositions(origin);
        p.drawGlyphRun(QPointF(0, 0), run);
        uint8_t* dst = a.mask.data() + static_cast<size_t>(code) * a.cellW * a.cellH;
        for (int y = 0; y < a.cellH; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
            for (int x = 0; x < a.cellW; ++x) {
                // Alpha tells ink from background because the cell was cleared to transparent;
                // from 128 up a pixel counts as ink.
                uint8_t ink = qAlpha(line[x]) >= 128 ? 1 : 0;
                dst[y * a.cellW + x] = ink;
                anyInk |= ink != 0;
            }
        }
    }
    return anyInk;
}

// The exact pass comes first because text and caption faces can differ in case alone, as morvex1
// and Morvex1 do. An empty result means that the family is not registered.
QString FindFamily(const std::string& face)
{
    QString want = QString::fromLatin1(face.c_str());
    const QStringList families = QFontDatabase::families();
    for (const QString& fam : families)
        if (fam == want) return fam;
    for (const QString& fam : families)
        if (fam.compare(want, Qt::CaseInsensitive) == 0) return fam;
    return {};
}

} // namespace

// Byte 0x80 becomes 0x20AC from the table, while 0xE9 lies outside 128-159 and stays 0xE9.
char16_t Cp1252ToUnicode(unsigned char c)
{
    if (c >= 128 && c < 160) return kCp1252High[c - 128];
    return c;
}

std::string GlyphAtlasCache::CleanFace(const std::string& face)
{
    // Without a NUL, find gives npos and substr keeps the whole name. The cut comes first so that
    // blanks in front of the NUL are trimmed too.
    std::string s = face.substr(0, face.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool GlyphAtlasCache::CellOfFace(const std::string& face, int& w, int& h)
{
    // The last character alone decides, so a name ending in 12 gets the cell of digit 2. On false,
    // w and h keep what the caller had in them.
    std::string s = CleanFace(face);
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.back()))) return false;
    switch (s.back()) {
    case '1': w = 6; h = 12; return true;
    case '2': w = 8; h = 16; return true;
    case '3': w = 10; h = 20; return true;
    case '4': w = 13; h = 26; return true;
    default: return false;
    }
}

namespace {

// Stores the first inked row and the row after the last one: ink in rows 3 to 11 gives 3 and 12.
// The cell heights in use end at 26, so a byte holds either value.
void FindInk(GlyphAtlas& a)
{
    a.inkTop.assign(256, 0);
    a.inkBottom.assign(256, 0);
    const int w = a.cellW, h = a.cellH;
    for (int code = 0; code < 256; ++code) {
        const uint8_t* g = a.Glyph(static_cast<unsigned char>(code));
        int top = h, bottom = 0;
        for (int gy = 0; gy < h; ++gy) {
            const uint8_t* row = g + gy * w;
            if (std::any_of(row, row + w, [](uint8_t v) { return v != 0; })) {
                top = std::min(top, gy);
                bottom = gy + 1;
            }
        }
        if (bottom == 0) top = 0;
        a.inkTop[static_cast<size_t>(code)] = static_cast<uint8_t>(top);
        a.inkBottom[static_cast<size_t>(code)] = static_cast<uint8_t>(bottom);
    }
}

} // namespace

const GlyphAtlas& GlyphAtlasCache::Get(const std::string& faceIn)
{
    std::string face = CleanFace(faceIn);
    auto it = atlases_.find(face);
    if (it != atlases_.end()) return *it->second;

    auto a = std::make_unique<GlyphAtlas>();
    a->face = face;
    // The cell size must be settled before the mask is allocated, since it fixes both its length
    // and the place of a glyph in it.
    if (!CellOfFace(face, a->cellW, a->cellH)) { a->cellW = 8; a->cellH = 16; }
    std::string lower = face;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    a->lineDrawing = lower.find("mvl") != std::string::npos;
    a->mask.assign(static_cast<size_t>(256) * a->cellW * a->cellH, 0);

    // The font database needs the application object; without one the text glyphs stay blank.
    if (qGuiApp) {
        QString family = FindFamily(face);
        if (!family.isEmpty()) {
            QFont f(family);
            f.setPixelSize(a->cellH);
            a->fromFont = RenderFromFont(*a, f, false);
        }
        if (!a->fromFont) {
            // Stand-in while the terminal's own faces are not registered.
            QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            RenderFromFont(*a, f, true);
        }
    }
    for (int c = 0; c < 32; ++c) ClearGlyph(*a, c);  // control codes are drawn as 224-255 of the line face
    if (!a->fromFont) {
        if (a->lineDrawing) {
            for (int c = 33; c < 127; ++c) DrawLineGlyph(*a, c);
            for (int c = 0; c < 32; ++c) DrawControlGlyph(*a, 224 + c, kControlNames[c]);
        }
    }
    FindInk(*a);
    // Taken before the move, which leaves a null; the atlas itself stays where it is.
    const GlyphAtlas& ref = *a;
    atlases_.emplace(face, std::move(a));
    return ref;
}

// The picture must have 32-bit pixels, since its lines are written as uint32_t. Clipping is
// settled before the pixel loops, which therefore need no bounds tests.
void DrawGlyphs(QImage& dst, const GlyphAtlas& atlas, const std::string& text, int x, int y,
                uint32_t rgb)
{
    if (dst.isNull() || text.empty()) return;
    const int w = atlas.cellW, h = atlas.cellH;
    const int iw = dst.width(), ih = dst.height();
    if (y >= ih || y + h <= 0) return;
    // Cell rows that fall inside the picture: with y at -5 and 16 rows, these are rows 5 to 15.
    const int y0 = std::max(0, -y), y1 = std::min(h, ih - y);
    const uint32_t pixel = 0xFF000000u | rgb;
    // The picture's lines, found once (each scanLine call checks for a
    // shared copy to detach).
    uchar* const bits = dst.bits();
    const qsizetype stride = dst.bytesPerLine();
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(pixel));
#endif
    for (size_t i = 0; i < text.size(); ++i, x += w) {
        // Cells run from left to right, so the first one past the right edge ends the text, while
        // one left of the picture is skipped and x still moves on.
        if (x >= iw) break;
        if (x + w <= 0) continue;
        const unsigned char code = static_cast<unsigned char>(text[i]);
        const uint8_t* g = atlas.Glyph(code);
        // In a picture 100 wide, an 8-pixel cell at x 96 keeps its columns 0 to 3, and one at x -3
        // keeps 3 to 7.
        const int x0 = std::max(0, -x), x1 = std::min(w, iw - x);
        // Only the rows with ink: a blank has none.
        const int top = std::max(y0, static_cast<int>(atlas.inkTop[code]));
        const int bottom = std::min(y1, static_cast<int>(atlas.inkBottom[code]));
        for (int gy = top; gy < bottom; ++gy) {
            const uint8_t* src = g + gy * w;
            // The stride counts bytes, so it is applied before the cast to pixels.
            uint32_t* line = reinterpret_cast<uint32_t*>(bits + (y + gy) * stride) + x;
            int gx = x0;
#if defined(__SSE2__)
            // Four pixels at a time: the ink's pixels take the colour, the
            // others keep theirs.
            for (; gx + 4 <= x1; gx += 4) {
                uint32_t ink;
                std::memcpy(&ink, src + gx, sizeof ink);
                if (ink == 0) continue;
                // The four mask bytes are widened to four 32-bit lanes, and keep is all ones where
                // the mask is zero. Bytes 1, 0, 0, 1 thus give colour, old, old, colour. Load and
                // store are the unaligned kind because a cell can start at any x.
                const __m128i zero = _mm_setzero_si128();
                const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(ink)), zero), zero);
                const __m128i keep = _mm_cmpeq_epi32(wide, zero);
                __m128i* at = reinterpret_cast<__m128i*>(line + gx);
                const __m128i was = _mm_loadu_si128(at);
                _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, was), _mm_andnot_si128(keep, colour)));
            }
#endif
            // Takes the columns left over from the groups of four, such as the last one of an
            // unclipped 13-wide cell, or the whole width without SSE2.
            for (; gx < x1; ++gx)
                if (src[gx]) line[gx] = pixel;
        }
    }
}

} // namespace mv
