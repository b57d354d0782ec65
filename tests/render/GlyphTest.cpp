// Glyph atlases: the registered faces give exact cells; a face that is not
// registered still draws its line-drawing set and control-code glyphs.
#include "RenderFixture.h"

using namespace rendertest;

TEST_F(RenderTest, RegisteredFacesFillExactCells)
{
    mv::GlyphAtlasCache& cache = app->render.Glyphs();
    // Two faces appear again with a capital first letter and the same cell size, so a registered
    // face has to be found whatever the case of its name.
    const struct { const char* face; int w, h; } faces[] = {
        {"morvex1", 6, 12}, {"morvex2", 8, 16}, {"morvex3", 10, 20}, {"morvex4", 13, 26},
        {"mvline1", 6, 12}, {"mvline2", 8, 16}, {"mvline3", 10, 20}, {"mvline4", 13, 26},
        {"Morvex1", 6, 12}, {"Morvex3", 10, 20},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        // Adding a char to the string appends a real NUL, so Get receives a name one character
        // longer than the face's and must still find the registered face.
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
            // Control code 27 has its picture at 224 + 27 = 251, while the glyph at 27 itself
            // stays blank.
            EXPECT_GT(ink(224 + 27), 0);
            // The horizontal line reaches both edges of the cell.
            bool left = false, right = false;
            // The edges are gathered over all rows, so the check holds whichever row a face puts
            // its line in.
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
    // A glyph is stored row by row: row 7 starts at 7 * 8 = 56. With even cell sizes the middle is
    // the lower of the two central indexes, row 7 of 0-15 and column 3 of 0-7.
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
    // The first block covers x -3 to 2 and the second 3 to 8. The left edge takes three columns
    // off the first, so the image's pixel (0, 5) shows that block's column 3.
    mv::DrawGlyphs(img, a, "cc", -3, 5, 0xFFFFFF);
    mv::DrawGlyphs(img, a, "c", 8, -20, 0xFFFFFF);  // wholly outside: nothing
    // The mask drops the alpha byte, which reads as 0xFF in this image format.
    EXPECT_EQ(img.pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(8, 9) & 0xFFFFFF, 0xFFFFFFu);  // the second 6-pixel block ends at x 8
    EXPECT_EQ(img.pixel(9, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0u);
}
