// Glyph atlases: the registered faces give exact cells; a face that is not
// registered still draws its line-drawing set and control-code glyphs.
#include "RenderFixture.h"

#include <QFile>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using namespace rendertest;

namespace {

// A face's glyphs as 0/1 cells of w x h, by code; codes the source lacks are absent.
struct SourceGlyphs {
    int w = 0, h = 0;
    std::map<int, std::vector<uint8_t>> cells;
};

int U16(const QByteArray& d, int at)
{
    return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8;
}

// The first raster font of a generated .fon library: the NE resource table
// gives the FONT resource; its character table gives each code's column-major bits.
SourceGlyphs ReadFon(const QString& path)
{
    SourceGlyphs out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray d = f.readAll();
    const int ne = U16(d, 0x3C);
    const int table = ne + U16(d, ne + 0x24);
    const int shift = U16(d, table);
    int fnt = -1;
    for (int at = table + 2; U16(d, at) != 0;) {
        const int type = U16(d, at), count = U16(d, at + 2);
        if (type == 0x8008) {
            fnt = U16(d, at + 8) << shift;
            break;
        }
        at += 8 + 12 * count;
    }
    if (fnt < 0) return out;
    out.w = U16(d, fnt + 86);
    out.h = U16(d, fnt + 88);
    const int first = static_cast<uint8_t>(d[fnt + 95]), last = static_cast<uint8_t>(d[fnt + 96]);
    for (int code = first; code <= last; ++code) {
        const int entry = fnt + 118 + (code - first) * 4;
        const int width = U16(d, entry), bits = fnt + U16(d, entry + 2);
        std::vector<uint8_t> cell(static_cast<size_t>(out.w) * out.h, 0);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < width && x < out.w; ++x)
                cell[y * out.w + x] = (static_cast<uint8_t>(d[bits + (x / 8) * out.h + y]) >> (7 - x % 8)) & 1;
        out.cells[code] = cell;
    }
    return out;
}

// A BDF source whose glyphs all fill the cell (as the checked-in ones do).
SourceGlyphs ReadBdf(const std::string& path)
{
    SourceGlyphs out;
    std::ifstream in(path);
    std::string line;
    int code = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONTBOUNDINGBOX") words >> out.w >> out.h;
        else if (key == "ENCODING") words >> code;
        else if (key == "BITMAP") {
            std::vector<uint8_t> cell(static_cast<size_t>(out.w) * out.h, 0);
            for (int y = 0; y < out.h && std::getline(in, line); ++y) {
                const unsigned long bits = std::stoul(line, nullptr, 16);
                const int nbits = static_cast<int>(line.find_last_not_of(" \r") + 1) * 4;
                for (int x = 0; x < out.w; ++x) cell[y * out.w + x] = (bits >> (nbits - 1 - x)) & 1;
            }
            out.cells[code] = cell;
        }
    }
    return out;
}

std::string Picture(const uint8_t* cell, int w, int h)
{
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s += cell[y * w + x] ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace

TEST_F(RenderTest, RegisteredFacesFillExactCells)
{
    mv::GlyphAtlasCache& cache = app->render.Glyphs();
    const struct { const char* face; int w, h; } faces[] = {
        {"morvex1", 6, 12}, {"morvex2", 8, 16}, {"morvex3", 10, 20}, {"morvex4", 13, 26},
        {"mvline1", 6, 12}, {"mvline2", 8, 16}, {"mvline3", 10, 20}, {"mvline4", 13, 26},
        {"Morvex1", 6, 12}, {"Morvex3", 10, 20},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        const mv::GlyphAtlas& a = cache.Get(std::string(f.face) + '\0');
        EXPECT_TRUE(a.fromFont) << "drawn from the registered face";
        EXPECT_EQ(a.cellW, f.w);
        EXPECT_EQ(a.cellH, f.h);
        auto ink = [&](unsigned char code) {
            int n = 0;
            for (int i = 0; i < a.cellW * a.cellH; ++i) n += a.Glyph(code)[i] ? 1 : 0;
            return n;
        };
        EXPECT_EQ(ink(' '), 0);
        EXPECT_GT(ink('M'), 0);
        EXPECT_EQ(ink(27), 0) << "control codes are drawn through 224-255 of the line face";
        if (a.lineDrawing) {
            EXPECT_GT(ink(224 + 27), 0);
            // The horizontal line reaches both edges of the cell.
            bool left = false, right = false;
            for (int y = 0; y < a.cellH; ++y) {
                left |= a.Glyph(',')[y * a.cellW] != 0;
                right |= a.Glyph(',')[y * a.cellW + a.cellW - 1] != 0;
            }
            EXPECT_TRUE(left && right);
        }
    }
}

TEST(GlyphAtlas, UnregisteredLineFaceIsDrawnByHand)
{
    mv::GlyphAtlasCache cache;
    const mv::GlyphAtlas& a = cache.Get("nomvl2");  // no such family: cells 8 x 16
    EXPECT_FALSE(a.fromFont);
    ASSERT_EQ(a.cellW, 8);
    ASSERT_EQ(a.cellH, 16);
    int block = 0;
    for (int i = 0; i < 8 * 16; ++i) block += a.Glyph('c')[i] ? 1 : 0;
    EXPECT_EQ(block, 8 * 16) << "the solid block fills its cell";
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(a.Glyph(',')[7 * 8 + x]) << "horizontal line through the middle";
    for (int y = 0; y < 16; ++y) EXPECT_TRUE(a.Glyph('.')[y * 8 + 3]) << "vertical line through the middle";
    int esc = 0;
    for (int i = 0; i < 8 * 16; ++i) esc += a.Glyph(224 + 27)[i] ? 1 : 0;
    EXPECT_GT(esc, 0);
}

TEST(GlyphAtlas, DrawingClipsAtTheImageEdges)
{
    mv::GlyphAtlasCache cache;
    const mv::GlyphAtlas& a = cache.Get("nomvl1");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    mv::DrawGlyphs(img, a, "cc", -3, 5, 0xFFFFFF);
    mv::DrawGlyphs(img, a, "c", 8, -20, 0xFFFFFF);  // wholly outside: nothing
    EXPECT_EQ(img.pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(8, 9) & 0xFFFFFF, 0xFFFFFFu);  // the second 6-pixel block ends at x 8
    EXPECT_EQ(img.pixel(9, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(RenderTest, EveryGlyphIsThePixelsOfItsFont)
{
    // Every code 32-255, the soft hyphen (173) among them, as the generated
    // font file holds it; the text faces also as their BDF source draws them.
    const std::string fonts = MORVEX_BUILD_DIR "/fonts/";
    const std::string sources = MORVEX_TEST_DATA "/../../fonts/src/";
    const struct { const char* face; const char* file; const char* bdf; } faces[] = {
        {"morvex1", "morvex1_.fon", "text-6x12.bdf"},  {"morvex2", "morvex2_.fon", "text-8x16.bdf"},
        {"morvex3", "morvex3_.fon", "text-10x20.bdf"}, {"morvex4", "morvex4_.fon", "text-13x26.bdf"},
        {"mvline1", "mvline1_.fon", nullptr},          {"mvline2", "mvline2_.fon", nullptr},
        {"mvline3", "mvline3_.fon", nullptr},          {"mvline4", "mvline4_.fon", nullptr},
        {"Morvex2", "morvex2_.fon", "text-8x16.bdf"},
    };
    mv::GlyphAtlasCache& cache = app->render.Glyphs();
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        const mv::GlyphAtlas& a = cache.Get(std::string(f.face) + '\0');
        const SourceGlyphs fon = ReadFon(QString::fromStdString(fonts + f.file));
        ASSERT_EQ(fon.w, a.cellW);
        ASSERT_EQ(fon.h, a.cellH);
        SourceGlyphs bdf;
        if (f.bdf) {
            bdf = ReadBdf(sources + f.bdf);
            ASSERT_EQ(bdf.w, a.cellW);
            ASSERT_EQ(bdf.h, a.cellH);
        }
        const std::vector<uint8_t> blank(static_cast<size_t>(a.cellW) * a.cellH, 0);
        for (int code = 32; code < 256; ++code) {
            SCOPED_TRACE("code " + std::to_string(code));
            const std::string got = Picture(a.Glyph(static_cast<unsigned char>(code)), a.cellW, a.cellH);
            ASSERT_TRUE(fon.cells.count(code));
            EXPECT_EQ(got, Picture(fon.cells.at(code).data(), a.cellW, a.cellH));
            if (f.bdf) {
                auto it = bdf.cells.find(code);
                EXPECT_EQ(got, Picture((it == bdf.cells.end() ? blank : it->second).data(), a.cellW,
                                       a.cellH));
            }
        }
    }
}

// Drawn into a picture, each glyph colours exactly its ink's pixels and
// leaves every other pixel as it was, wherever its cell starts and however
// the picture's edge cuts it.
TEST_F(RenderTest, AGlyphColoursItsInkAndNothingElse)
{
    mv::GlyphAtlasCache& cache = app->render.Glyphs();
    for (const char* face : {"morvex1", "morvex2", "morvex3", "morvex4", "mvline2", "nomvl1"}) {
        SCOPED_TRACE(face);
        const mv::GlyphAtlas& a = cache.Get(face);
        const int w = a.cellW, h = a.cellH;
        // Room for a cell at each of four offsets, and a last one cut by the edge.
        QImage img(5 * w + 1, h, QImage::Format_RGB32);
        for (int code = 0; code < 256; ++code) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * 104729));
            const QImage before = img.copy();
            const std::string text(5, static_cast<char>(code));
            mv::DrawGlyphs(img, a, text, 3, 0, 0x123456);
            const uint8_t* g = a.Glyph(static_cast<unsigned char>(code));
            int wrong = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const bool ink = x >= 3 && g[y * w + (x - 3) % w] != 0;
                    const QRgb want = ink ? 0xFF123456u : before.pixel(x, y);
                    wrong += img.pixel(x, y) != want ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0) << "code " << code;
        }
    }
}
