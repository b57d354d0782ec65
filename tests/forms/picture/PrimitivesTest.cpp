// The layers and the drawing primitives, checked in pixels.
#include "PictureFixture.h"

using namespace mv::forms;
using namespace picturetest;

// Draws on layers a few dozen pixels wide and reads the pixels back, which pins down the edges
// each primitive includes or leaves out. Tests that draw call MakeLayers first. DrawBoxObject and
// DrawLineOnBitmap then take a layer name and read pen, fill and blend values from the shared
// state, and a gradient box also changes that state. AreaIs and CountNotWhite look at the
// background layer and take inclusive corners; Px can be given another layer. The counts cover the
// whole layer, so a test that draws again either paints it white first or allows for what is
// already there.
class PrimitivesTest : public PictureTest {};

// The numbers are left, top, width and height, so 2, 3, 4, 5 covers columns 2 to 5 and rows 3 to
// 7.
TEST_F(PrimitivesTest, FilledRectangleCoversExactlyItsWidthAndHeight)
{
    MakeLayers(30, 20);
    // A known white ground, so that each red pixel counted below comes from the one call.
    layers.cursor.image.fill(Qt::white);
    EXPECT_NE(layers.DrawRectOnBitmap("Cursor", 2, 3, 4, 5, Red), 0);
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (Px(x, y, &layers.cursor) == Red) {
                ++red;
                EXPECT_TRUE(x >= 2 && x <= 5 && y >= 3 && y <= 7) << x << "," << y;
            }
    // The loop shows that no red lies outside a 4 by 5 area, and 20 red pixels fill that area, so
    // together they leave no gap.
    EXPECT_EQ(red, 4 * 5);
    // It leaves its own brush and pen in the layer.
    EXPECT_EQ(layers.cursor.brushColour, Red);
    EXPECT_EQ(layers.cursor.penColour, Red);
}

TEST_F(PrimitivesTest, AnUnknownLayerNameDrawsNothingAndChangesNoLayer)
{
    MakeLayers(30, 20);
    state.FillColor = 0x123456;
    // Gives all three layers a brush of 0x123456, a value that a failed call would disturb if it
    // touched a layer before looking up the name.
    layers.SetResources("all");
    EXPECT_EQ(layers.DrawRectOnBitmap("nolayer", 0, 0, 5, 5, Red), 0);
    EXPECT_EQ(layers.DrawTextOnBitmap("", "x", 0, 0, Red), 0);
    EXPECT_EQ(layers.DrawBoxObject("Background", 0, 0, 5, 5), 0);  // exact names only
    for (const DrawingLayer* l : {&layers.background, &layers.data, &layers.cursor})
        EXPECT_EQ(l->brushColour, 0x123456);
    EXPECT_TRUE(AreaIs(0, 0, 29, 19, White));
}

TEST_F(PrimitivesTest, SetResourcesTakesExactNamesAndTheStateBrush)
{
    MakeLayers(30, 20);
    state.PenColor = 0x00FF00;
    // A layer gets PenColor as its brush when it is made, so the layers have to be made again for
    // the new PenColor to show.
    layers.DeletePXBitmaps();
    ASSERT_TRUE(layers.CreatePXBitmaps());
    EXPECT_EQ(layers.background.brushColour, 0x00FF00);  // made with PenColor
    // From here FillColor differs from the brush the layers hold, so a SetResources call that
    // takes effect is visible in brushColour.
    state.FillColor = 0x0000AA;
    layers.SetResources("Data");
    // Neither "Data" nor "ALL" matches a name, so both calls leave the brushes at 0x00FF00; the
    // lower case "background" below does match, and changes that one layer.
    layers.SetResources("ALL");
    EXPECT_EQ(layers.data.brushColour, 0x00FF00);
    EXPECT_EQ(layers.background.brushColour, 0x00FF00);
    layers.SetResources("background");
    EXPECT_EQ(layers.background.brushColour, 0x0000AA);
    EXPECT_EQ(layers.data.brushColour, 0x00FF00);
}

TEST_F(PrimitivesTest, TheDataLayerGetsTheFontOfTheSizeStep)
{
    MakeLayers(30, 20);
    // Kept for the last check: the steps below may change the data layer's font but not the
    // background's.
    const QString scriptFace = layers.background.font.family();
    state.FontFace = "Morvex3";
    script.SetSizeStep(3);
    layers.SetResources("data");
    EXPECT_EQ(layers.data.font.family().toLower(), "morvex3");
    EXPECT_EQ(layers.data.font.pixelSize(), 20);
    script.SetSizeStep(1);
    // The font is looked at only after SetResources has run again under the new step. The face
    // then ends in 1, although the state was given Morvex3.
    layers.SetResources("data");
    EXPECT_EQ(layers.data.font.family().toLower(), "morvex1");
    EXPECT_EQ(layers.background.font.family(), scriptFace);  // the script font stays
}

TEST_F(PrimitivesTest, LayersBeyondTheLimitsAreNotMadeAndNoneIsLeft)
{
    struct Case {
        std::int32_t w, h;
        bool made;
    };
    // A side may be at most 16,384 and the area at most 40,000,000 pixels: 8000 x 5000 is exactly
    // that, 8000 x 5001 is 8,000 too many. Zero and negative sides fail as well. The product of
    // the last pair does not fit in 32 bits.
    const Case cases[] = {{16384, 100, true},  {16385, 100, false}, {100, 16385, false},
                          {8000, 5000, true},  {8000, 5001, false}, {0, 100, false},
                          {100, -1, false},    {2000000000, 2000000000, false}};
    for (const Case& c : cases) {
        layers.BackgroundWidth = c.w;
        layers.BackgroundHeight = c.h;
        EXPECT_EQ(layers.CreatePXBitmaps(), c.made) << c.w << " x " << c.h;
        // All or none: the three layers must agree with the result, so a refused size may not
        // leave one of them behind.
        EXPECT_EQ(layers.background.Exists(), c.made);
        EXPECT_EQ(layers.data.Exists(), c.made);
        EXPECT_EQ(layers.cursor.Exists(), c.made);
        layers.DeletePXBitmaps();
        layers.DeletePXBitmaps();  // twice does no harm
        EXPECT_FALSE(layers.background.Exists());
    }
}

TEST_F(PrimitivesTest, GradientRowsRunFromBlendColourToFillColour)
{
    MakeLayers(30, 20);
    state.BlendOn = true;
    state.BlendColor = Black;
    state.FillColor = White;
    // The rows run from y1 - 1 to y2 - 1, here 9 to 11, and the right edge x2 is left out. With
    // two steps between three rows, the middle one is half of 255.
    layers.DrawBoxObject("background", 5, 10, 20, 12);
    EXPECT_TRUE(AreaIs(5, 9, 19, 9, Black));
    EXPECT_TRUE(AreaIs(5, 10, 19, 10, 0x808080));  // 127.5 rounds to 128
    EXPECT_TRUE(AreaIs(5, 11, 19, 11, White));
    // Nothing outside rows 9..11 and columns 5..19.
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 15 * 2);
    EXPECT_EQ(Px(4, 9), White);
    EXPECT_EQ(Px(20, 9), White);
    // The gradient leaves its traces in the state: the null pen, and the colour of its last row as
    // FillColor. Code that draws next starts from these.
    EXPECT_EQ(state.PenStyle, PenNull);
    EXPECT_EQ(state.FillColor, White);
}

TEST_F(PrimitivesTest, GradientEdgeHeights)
{
    MakeLayers(30, 20);
    state.BlendOn = true;
    state.BlendColor = Red;
    state.FillColor = 0x00FF00;
    // Zero height: the single row above in the blend colour.
    layers.DrawBoxObject("background", 2, 5, 8, 5);
    // Six pixels, columns 2 to 7, since column 8 is left out as in any gradient row.
    EXPECT_TRUE(AreaIs(2, 4, 7, 4, Red));
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 6);
    // The only row drawn has the blend colour, so that is what FillColor is left with.
    EXPECT_EQ(state.FillColor, Red);
    // Upside down: nothing, but the null pen.
    state.PenStyle = PenSolid;
    // The call before left Red here; a fresh value shows whether the next call writes to it.
    state.FillColor = 0x00FF00;
    layers.DrawBoxObject("background", 2, 15, 8, 12);
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 6);
    EXPECT_EQ(state.PenStyle, PenNull);
    // No row was drawn, so there was no last colour to leave behind, while the pen is changed all
    // the same.
    EXPECT_EQ(state.FillColor, 0x00FF00);
}

TEST_F(PrimitivesTest, SolidBoxIncludesItsCornersAndTheNullPenShrinksIt)
{
    MakeLayers(30, 20);
    state.FillColor = 0x00FF00;
    state.PenColor = Black;
    layers.DrawBoxObject("background", 2, 3, 6, 8);
    EXPECT_TRUE(AreaIs(2, 3, 6, 3, Black));
    EXPECT_TRUE(AreaIs(2, 8, 6, 8, Black));
    EXPECT_TRUE(AreaIs(2, 3, 2, 8, Black));
    EXPECT_TRUE(AreaIs(6, 3, 6, 8, Black));
    EXPECT_TRUE(AreaIs(3, 4, 5, 7, 0x00FF00));
    // With a solid pen both corners belong to the box: columns 2 to 6 and rows 3 to 8 make 5 x 6
    // pixels.
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 5 * 6);

    layers.background.image.fill(Qt::white);
    state.PenStyle = PenNull;
    layers.DrawBoxObject("background", 2, 3, 6, 8);
    // Without an outline the right column and the bottom row are missing, so the same numbers give
    // 4 x 5 pixels.
    EXPECT_TRUE(AreaIs(2, 3, 5, 7, 0x00FF00));
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 4 * 5);
    // Pen width 0 hides the outline in the fill colour and puts PenColor back.
    layers.background.image.fill(Qt::white);
    state.PenStyle = PenSolid;
    state.PenWidth = 0;
    layers.DrawBoxObject("background", 2, 3, 6, 8);
    // Unlike the null pen, width 0 keeps the full 5 x 6 size.
    EXPECT_TRUE(AreaIs(2, 3, 6, 8, 0x00FF00));
    EXPECT_EQ(state.PenColor, Black);
}

TEST_F(PrimitivesTest, LinesLeaveOutTheirEndPoint)
{
    MakeLayers(30, 20);
    state.PenColor = Black;
    struct Case {
        int x1, y1, x2, y2;
        int count;
        int lastX, lastY;  // the last pixel drawn
    };
    // The count is the longer of the two distances. From 10 back to 2 the pixels are 10 down to 3,
    // which is 8, so the direction decides which end is left out. A line from a point to itself
    // draws nothing; its -1, -1 is never looked up.
    const Case cases[] = {
        {2, 2, 10, 2, 8, 9, 2},  {10, 4, 2, 4, 8, 3, 4}, {1, 1, 6, 6, 5, 5, 5},
        {4, 2, 4, 12, 10, 4, 11}, {3, 3, 3, 3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        layers.background.image.fill(Qt::white);
        layers.DrawLineOnBitmap("background", c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(CountNotWhite(0, 0, 29, 19), c.count) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (c.count > 0) {
            EXPECT_EQ(Px(c.x1, c.y1), Black);
            EXPECT_EQ(Px(c.lastX, c.lastY), Black);
            EXPECT_EQ(Px(c.x2, c.y2), White);
        }
    }
}

// A thin line's pixels are the nearest ones to the exact line, halves taken
// towards the larger coordinate, step by step along its longer axis; the
// end point is left out. Checked pixel by pixel against that rule, written
// out plainly, for lines in every direction, partly or wholly off the layer.
TEST_F(PrimitivesTest, ThinLinesAreTheNearestPixelsToTheExactLine)
{
    const int W = 37, H = 23;
    MakeLayers(W, H);
    state.PenColor = Black;
    struct Line {
        long long x1, y1, x2, y2;
    };
    // Besides plain directions the list has lines that cross the layer from far outside, lines
    // that miss it, and one whose coordinates do not fit in 32 bits.
    std::vector<Line> lines = {
        {0, 0, 36, 22},     {36, 22, 0, 0},       {0, 22, 36, 0},     {5, 1, 6, 20},   {6, 20, 5, 1},
        {-40, -7, 80, 30},  {80, 30, -40, -7},    {-3, 11, 200, 12},  {18, -50, 19, 90}, {10, 5, 30, 5},
        {10, 5, 10, 18},    {-1000000, 3, 1000000, 19}, {3, -1000000, 19, 1000000},
        {-5000000000LL, -4000000000LL, 5000000000LL, 4000000000LL}, {50, 50, 60, 70}, {-10, -10, -1, -1},
        {36, 0, 0, 22},     {2, 2, 3, 3},         {0, 11, 37, 11},    {36, 11, -1, 11},
    };
    // A fixed seed, so each run tests the same lines and a failure can be repeated.
    std::uint32_t seed = 12345;
    // Gives values from -range / 2 up to 3 * range / 2 - 1: for 60 that is -30 to 89, so many ends
    // fall outside the 37 columns.
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<long long>((seed >> 8) % static_cast<std::uint32_t>(2 * range)) - range / 2;
    };
    for (int k = 0; k < 200; ++k) lines.push_back({next(60), next(50), next(60), next(50)});
    for (const Line& l : lines) {
        layers.background.image.fill(Qt::white);
        layers.DrawLineOnBitmap("background", l.x1, l.y1, l.x2, l.y2);
        std::vector<bool> want(static_cast<size_t>(W * H), false);
        const long long dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        // Equal distances count as x-major, so an exact diagonal is stepped along x.
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const long long n = std::llabs(xMajor ? dx : dy);
        // When n is 0 the body does not run, which also keeps the divisions by n below from
        // dividing by zero.
        for (long long i = 0; i < n && n < 3000000; ++i) {
            // The longer distance divided by n is 1 or -1, so this moves one pixel at a time
            // towards the end point.
            const long long a = (xMajor ? l.x1 : l.y1) + (xMajor ? dx : dy) / n * i;
            // Rounding is floor(i * shorter / n + 1/2), doubled to stay in whole numbers. For 5,1
            // to 6,20 n is 19: at i = 9 it is 37 / 38, so x stays 5; at i = 10 it is 39 / 38, so x
            // becomes 6.
            const __int128 num = static_cast<__int128>(2) * i * (xMajor ? dy : dx) + n, den = 2 * n;
            __int128 q = num / den;
            // Division cuts towards zero, but the rule needs the floor. For 6,20 to 5,1 at i = 10,
            // -1 / 38 gives 0 and has to become -1.
            if (num % den != 0 && num < 0) --q;
            const long long b = (xMajor ? l.y1 : l.x1) + static_cast<long long>(q);
            const long long x = xMajor ? a : b, y = xMajor ? b : a;
            if (x >= 0 && x < W && y >= 0 && y < H) want[static_cast<size_t>(y * W + x)] = true;
        }
        if (n >= 3000000) continue;  // drawn above only to see it ends
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((Px(x, y) == Black) != want[static_cast<size_t>(y * W + x)]) ++wrong;
        EXPECT_EQ(wrong, 0) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }
}

// Vertical lines drawn together are the pixels of each drawn alone.
TEST_F(PrimitivesTest, VerticalLinesTogetherAreTheLinesOneByOne)
{
    MakeLayers(30, 20);
    struct Case {
        std::vector<std::int64_t> columns;
        std::int64_t y1, y2;
    };
    // The cases include columns off the layer, a column named twice, no height, and lines drawn
    // upwards. Going from 19 to 2 leaves out row 2; going from 25 to 19 leaves out row 19 and so
    // puts nothing on a layer of 20 rows.
    const Case cases[] = {
        {{0, 5, 29}, 0, 20},        {{3, 4}, 19, 2},          {{-1, 30, 31, 7}, -5, 100},
        {{2}, 7, 7},                {{10, 10, 11}, -100, -3}, {{12}, 25, 19},
        {{-2000000000, 6, 2000000000}, -2000000000, 2000000000},
    };
    for (const Case& c : cases) {
        QImage& img = layers.background.image;
        img.fill(Qt::white);
        for (const std::int64_t x : c.columns) DrawLine(img, x, c.y1, x, c.y2, PenSolid, 1, 0xFF0000);
        // A copy of its own, because img is painted white and drawn on again next.
        const QImage one = img.copy();
        img.fill(Qt::white);
        DrawVerticalLines(img, c.columns, c.y1, c.y2, 0xFF0000);
        EXPECT_TRUE(img == one) << c.y1 << " " << c.y2;
    }
}

TEST_F(PrimitivesTest, HugeShapesAreClippedToTheLayer)
{
    MakeLayers(30, 20);
    state.PenColor = Black;
    layers.DrawLineOnBitmap("background", -2000000000, 5, 2000000000, 5);
    EXPECT_TRUE(AreaIs(0, 5, 29, 5, Black));
    // The width alone is beyond 32 bits; the right edge comes to 2,000,000,000.
    layers.DrawRectOnBitmap("background", -2000000000, 10, 4000000000LL, 2, Red);
    EXPECT_TRUE(AreaIs(0, 10, 29, 11, Red));
    state.BlendOn = true;
    state.BlendColor = Black;
    state.FillColor = Black;
    // A gradient of about four thousand million rows. With both colours black, the visible rows
    // must be black whatever step each one falls on.
    layers.DrawBoxObject("background", 0, -2000000000, 3, 2000000000);
    EXPECT_TRUE(AreaIs(0, 0, 2, 19, Black));
}

TEST_F(PrimitivesTest, TransparentCopyLeavesTheKeyColour)
{
    MakeLayers(10, 10);
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(PixelOf(Red));
    src.setPixel(1, 0, PixelOf(0x00FF00));
    const QImage before = src.copy();

    TransparentCopy(layers.background.image, 4, 4, 3, 2, src, 0x00FF00);
    EXPECT_TRUE(AreaIs(4, 4, 4, 5, Red));
    EXPECT_EQ(Px(5, 4), White);
    EXPECT_EQ(Px(5, 5), Red);
    EXPECT_EQ(src, before);  // the source is left as it was

    layers.background.image.fill(Qt::white);
    // No pixel equals the key, so all 3 x 2 are copied.
    TransparentCopy(layers.background.image, 0, 0, 3, 2, src, 0x123456);  // key not in the source
    EXPECT_EQ(CountNotWhite(0, 0, 9, 9), 6);

    layers.background.image.fill(Qt::white);
    src.fill(PixelOf(Red));
    TransparentCopy(layers.background.image, 0, 0, 3, 2, src, Red);  // key everywhere
    EXPECT_EQ(CountNotWhite(0, 0, 9, 9), 0);

    // Of columns 8 to 10 and rows -1 to 0 only columns 8 and 9 of row 0 are on the layer. The
    // ground is still white, as the copy before drew nothing.
    TransparentCopy(layers.background.image, 8, -1, 3, 2, src, 0);  // clipped at two edges
    EXPECT_EQ(CountNotWhite(0, 0, 9, 9), 2);
}

TEST_F(PrimitivesTest, EmptyTextDrawsNothingButKeepsTheColour)
{
    MakeLayers(30, 20);
    EXPECT_NE(layers.DrawTextOnBitmap("background", "", 2, 2, Red), 0);
    EXPECT_EQ(layers.background.textColour, Red);
    EXPECT_EQ(CountNotWhite(0, 0, 29, 19), 0);
    layers.background.font = layers.StepFont();
    // Text takes the layer name in upper case too, whereas DrawBoxObject refuses "Background".
    EXPECT_NE(layers.DrawTextOnBitmap("BACKGROUND", "MM", 2, 2, Red), 0);
    EXPECT_GT(CountNotWhite(0, 0, 29, 19), 0);
}
