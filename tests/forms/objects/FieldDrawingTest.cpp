// The static part of the objects on the background layer, in pixels, at two
// size steps; and the object areas that drawing and the hit test share.
#include "ObjectsFixture.h"
#include "forms/ObjectRects.h"

#include <cmath>

using namespace mv::forms;
using namespace objectstest;
using picturetest::White;

namespace {
constexpr Colour Grey = 0x808080;
constexpr Colour LightGrey = 0xC0C0C0;
constexpr Colour Blue = 0xFF0000;
} // namespace

class FieldDrawingTest : public ObjectsTest {};

TEST_F(FieldDrawingTest, CheckBoxAtScaleOne)
{
    Form("/BOX (0 0 320 240 FILL 0 100 0 PENCOLOR 0 100 0)\r\n/CHECK (100 50 agree)\r\n");
    const Colour green = 0x00FF00;
    EXPECT_EQ(Px(99, 55), green);
    EXPECT_EQ(Px(112, 55), green);
    EXPECT_EQ(Px(105, 62), green);
    // Grey outer top and left edge.
    for (int k = 0; k <= 11; ++k) {
        EXPECT_EQ(Px(100 + k, 50), Grey) << k;
        EXPECT_EQ(Px(100, 50 + k), Grey) << k;
    }
    // Black inner line, then the light grey inner bottom and right edge at 10.
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(Px(100 + k, 51), picturetest::Black) << k;
        EXPECT_EQ(Px(101, 50 + k), picturetest::Black) << k;
    }
    for (int k = 2; k <= 9; ++k) {
        EXPECT_EQ(Px(100 + k, 60), LightGrey) << k;
        EXPECT_EQ(Px(110, 50 + k), LightGrey) << k;
    }
    EXPECT_EQ(Px(101, 60), LightGrey);  // over the black line's end
    EXPECT_EQ(Px(110, 51), LightGrey);
    EXPECT_EQ(Px(110, 60), White);      // the corner neither line reaches
    // White face; the outermost bottom row and right column stay white.
    EXPECT_TRUE(AreaIs(102, 52, 109, 59, White));
    EXPECT_TRUE(AreaIs(101, 61, 111, 61, White));
    EXPECT_TRUE(AreaIs(111, 51, 111, 61, White));
    // The drawing state is as the script left it.
    EXPECT_EQ(state.PenColor, 0x00FF00);
    EXPECT_EQ(state.PenWidth, 1);
}

TEST_F(FieldDrawingTest, CheckBoxAtScaleOneAndAQuarter)
{
    FormAtStep(3, "/BOX (0 0 320 240 FILL 0 100 0 PENCOLOR 0 100 0)\r\n/CHECK (100 50 agree)\r\n", 400, 300);
    // 100 x 1.25 = 125, 50 x 1.25 = 62.5 -> 62; the box reaches 112 x 1.25 = 140 and 77.5 -> 78.
    EXPECT_EQ(Px(125, 62), Grey);
    EXPECT_EQ(Px(124, 65), 0x00FF00);
    EXPECT_EQ(Px(139, 62), Grey);
    EXPECT_EQ(Px(140, 65), 0x00FF00);
    // Inner lines at x 125 + 1 and y round(62.5 + 1) = 64: black.
    EXPECT_EQ(Px(130, 64), picturetest::Black);
    EXPECT_EQ(Px(130, 63), White);
    EXPECT_EQ(Px(126, 70), picturetest::Black);
    // Light grey inner bottom at round(77.5 - 2) = 76 (half to even).
    EXPECT_EQ(Px(130, 76), LightGrey);
    EXPECT_EQ(Px(130, 70), White);
}

TEST_F(FieldDrawingTest, RadioButtonTwoDiscs)
{
    for (int step : {2, 4}) {
        SCOPED_TRACE(step);
        FormAtStep(step, "/BOX (0 0 400 400 FILL 0 100 0 PENCOLOR 0 100 0)\r\n/RADIO (100 50 g 1)\r\n", 400, 300);
        const double s = step == 2 ? 1.0 : 1.6;
        auto sc = [s](double v) { return static_cast<int>(std::nearbyint(v * s)); };
        // The white disc's middle; the grey crescent at the bottom right; outside untouched.
        EXPECT_EQ(Px(sc(105), sc(55)), White);
        EXPECT_EQ(Px(sc(112) - 1, sc(56)), Grey);
        EXPECT_EQ(Px(sc(100) - 1, sc(56)), 0x00FF00);
        EXPECT_EQ(Px(sc(100), sc(50)), 0x00FF00);  // the corner of the box is outside both discs
    }
}

TEST_F(FieldDrawingTest, FieldStyles)
{
    // Entry box at (10, 20), 5 cells at step 2: 48 x 20 pixels.
    Form("/ENTRYBOX (10 20 5 a FIELDSTYLE solid FIELDCOLOR 0 0 100)\r\n");
    EXPECT_TRUE(AreaIs(10, 20, 57, 39, Blue));
    EXPECT_EQ(Px(58, 30), White);
    EXPECT_EQ(Px(30, 40), White);

    Form("/ENTRYBOX (10 20 5 a FIELDSTYLE underline FIELDCOLOR 0 0 100 FIELDPENWIDTH 1)\r\n");
    // One line at y = 20 + 1 + 18 = 39 from x 11 to 11 + 46 (end left out).
    EXPECT_TRUE(AreaIs(11, 39, 56, 39, Blue));
    EXPECT_EQ(Px(10, 39), White);
    EXPECT_EQ(Px(57, 39), White);
    EXPECT_TRUE(AreaIs(11, 21, 56, 38, White));
    EXPECT_EQ(layers.background.penWidth, 1);
    EXPECT_EQ(layers.background.penColour, Blue);

    Form("/ENTRYBOX (10 20 5 a FIELDSTYLE outline FIELDCOLOR 0 0 100 FIELDPENWIDTH 1)\r\n");
    EXPECT_TRUE(AreaIs(11, 21, 56, 21, Blue));
    EXPECT_TRUE(AreaIs(11, 39, 56, 39, Blue));
    EXPECT_TRUE(AreaIs(11, 21, 11, 38, Blue));
    EXPECT_TRUE(AreaIs(57, 21, 57, 38, Blue));
    EXPECT_TRUE(AreaIs(12, 22, 56, 38, White));

    Form("/ENTRYBOX (10 20 5 a FIELDSTYLE none FIELDCOLOR 0 0 100)\r\n");
    EXPECT_EQ(CountNotWhite(0, 0, 319, 239), 0);

    Form("/ENTRYBOX (10 20 5 a FIELDSTYLE dashes FIELDCOLOR 0 0 100 FIELDPENWIDTH 3)\r\n");
    EXPECT_EQ(Px(30, 39), Blue);  // an unknown style is an underline
    EXPECT_EQ(layers.background.penWidth, 3);
    EXPECT_EQ(Px(30, 30), White);
}

TEST_F(FieldDrawingTest, FieldSizesPerKindAndStep)
{
    struct Case {
        int step;
        const char* line;
        int x, y, w, h;
    };
    const Case cases[] = {
        {2, "/ENTRYBOX (10 20 5 a DISPLAYLINES 2 FIELDCOLOR 0 0 100)", 10, 20, 48, 36},
        {2, "/DISPLAYFIELD (10 20 3 a FIELDCOLOR 0 0 100)", 10, 20, 32, 20},
        {2, "/PICKLIST (10 20 3 a FIELDCOLOR 0 0 100)", 10, 20, 45, 20},
        {2, "/MULTIPICK (10 20 3 a DISPLAYLINES 2 FIELDCOLOR 0 0 100)", 10, 20, 42, 34},
        {2, "/MULTIPICK (10 20 3 a DISPLAYLINES 0 FIELDCOLOR 0 0 100)", 10, 20, 42, 2},
        // 1.25: (10, 20) -> (12, 25); cells 10 x 20, margins 5 and 2.
        {3, "/ENTRYBOX (10 20 5 a FIELDCOLOR 0 0 100)", 12, 25, 60, 24},
        {3, "/PICKLIST (10 20 3 a FIELDCOLOR 0 0 100)", 12, 25, 52, 24},
        {3, "/MULTIPICK (10 20 3 a DISPLAYLINES 2 FIELDCOLOR 0 0 100)", 12, 25, 49, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FormAtStep(c.step, std::string(c.line) + "\r\n", 400, 300);
        EXPECT_TRUE(AreaIs(c.x, c.y, c.x + c.w - 1, c.y + c.h - 1, Blue));
        EXPECT_EQ(Px(c.x + c.w, c.y), White);
        EXPECT_EQ(Px(c.x, c.y + c.h), White);
        EXPECT_EQ(Px(c.x - 1, c.y), White);
        EXPECT_EQ(Px(c.x, c.y - 1), White);
    }
    script.SetSizeStep(2);
}

TEST_F(FieldDrawingTest, FieldsCopiedUpAtTheEndOfARun)
{
    Form("/CHECK (10 10 a)\r\n/DISPLAYFIELD (50 50 3 d FIELDCOLOR 0 0 100)\r\n");
    EXPECT_EQ(DataPx(10, 10), Grey);
    EXPECT_EQ(CursorPx(10, 10), Grey);
    EXPECT_EQ(CursorPx(55, 55), Blue);
}

TEST_F(FieldDrawingTest, AreasShareTheirRules)
{
    // A reversed button holds no point; so does a reversed click map.
    ButtonRecord b;
    b.Xcoord1 = 50; b.Ycoord1 = 50; b.Xcoord2 = 10; b.Ycoord2 = 80;
    const ObjectArea reversed = ButtonArea(b, 1.0);
    for (float x : {10.f, 30.f, 50.f})
        EXPECT_FALSE(reversed.Contains(x, 60.f)) << x;
    ClickMapRecord m;
    m.Xcoord1 = 10; m.Ycoord1 = 80; m.Xcoord2 = 50; m.Ycoord2 = 50;
    EXPECT_FALSE(ClickMapArea(m, 1.0).Contains(30.f, 60.f));
    b.Xcoord2 = 50;  // a button of zero width holds its edge
    EXPECT_TRUE(ButtonArea(b, 1.0).Contains(50.f, 60.f));

    // The hit test finds what the areas hold.
    Form("/BUTTON (50 50 10 80 back)\r\n/CHECK (100 100 c)\r\n");
    FormsView view;
    EXPECT_EQ(model.GetMouseCursorIndex(30.f, 60.f, view), 0);
    const int check = model.GetObjectIndexByName("c");
    EXPECT_EQ(model.GetMouseCursorIndex(112.f, 112.f, view), check);
    EXPECT_EQ(model.GetMouseCursorIndex(112.5f, 112.f, view), 0);
}
