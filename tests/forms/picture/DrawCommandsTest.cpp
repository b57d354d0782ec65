// The frame of a run and the drawing commands, on small layers.
#include "PictureFixture.h"

#include <QRect>

#include <algorithm>
#include <string>
#include <vector>

using namespace mv::forms;
using namespace picturetest;

class DrawCommandsTest : public PictureTest {
protected:
    // A fresh form on layers of w x h pixels at scale 1.
    void Fresh(const std::string& text, int w = 60, int h = 40)
    {
        layers.DeletePXBitmaps();
        layers.BackgroundWidth = w;
        layers.BackgroundHeight = h;
        Run(text, true);
    }

    // The bounding box of the pixels of a colour.
    QRect BoxOf(Colour c) const
    {
        QRect r;
        const QImage& img = layers.background.image;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Px(x, y) == c) r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST_F(DrawCommandsTest, LinesThatAreNotCommandsDrawNothing)
{
    Fresh("; comment\r\n  \rBOX (1 1 5 5)\r/BOX(10 10 20 20)\r/NEWTABORDER (x)\r/BUTTON (1 1 5 5)\r/UNKNOWN 1");
    EXPECT_TRUE(AreaIs(0, 0, 59, 39, White));
    EXPECT_FALSE(script.NewFormLoaded());
    EXPECT_EQ(state.FontFace, "Arial");
}

TEST_F(DrawCommandsTest, CommandWordsIgnoreCaseAndLeadingBlanks)
{
    Fresh("   /box (10 10 20 20 pencolor 0 0 0)");
    EXPECT_TRUE(AreaIs(10, 10, 20, 10, Black));
}

TEST_F(DrawCommandsTest, BoxesKeepTheirAttributesForLaterLines)
{
    Fresh("/BOX (10 10 20 20 PENWIDTH 1 PENCOLOR 0 0 0)\r/BOX (30 10 40 20)");
    for (int left : {10, 30}) {
        EXPECT_TRUE(AreaIs(left, 10, left + 10, 10, Black));
        EXPECT_TRUE(AreaIs(left, 20, left + 10, 20, Black));
        EXPECT_TRUE(AreaIs(left, 10, left, 20, Black));
        EXPECT_TRUE(AreaIs(left + 10, 10, left + 10, 20, Black));
        EXPECT_TRUE(AreaIs(left + 1, 11, left + 9, 19, White));
    }
    EXPECT_EQ(CountNotWhite(0, 0, 59, 39), 2 * 40);
}

TEST_F(DrawCommandsTest, PenWidthZeroHidesTheOutlineForLaterLines)
{
    Fresh("/BOX (10 10 20 20 PENWIDTH 0 FILL 100 0 0)");
    EXPECT_EQ(state.PenColor, Red);
    EXPECT_TRUE(AreaIs(10, 10, 20, 20, Red));
    EXPECT_EQ(CountNotWhite(0, 0, 59, 39), 11 * 11);
}

TEST_F(DrawCommandsTest, ABoxAfterAGradientHasNoOutlineAndIsOneSmaller)
{
    Fresh("/BOX (2 2 8 8 BLEND 0 0 0 FILL 100 100 100 PENCOLOR 0 0 0)\r"
          "/BOX (20 10 30 20 NOBLEND FILL 100 0 0 PENCOLOR 0 0 0)");
    EXPECT_TRUE(AreaIs(2, 1, 7, 1, Black));  // gradient rows 1..7, columns 2..7
    EXPECT_TRUE(AreaIs(2, 7, 7, 7, White));
    EXPECT_EQ(state.PenStyle, PenNull);
    EXPECT_TRUE(AreaIs(20, 10, 29, 19, Red));
    EXPECT_EQ(Px(30, 15), White);
    EXPECT_EQ(Px(25, 20), White);
    // /POLYGON puts the solid pen back.
    Run("/POLYGON (1 1 2 2 3 1)\r/BOX (40 10 50 20 FILL 100 0 0 PENCOLOR 0 0 0)", false);
    EXPECT_EQ(Px(50, 20), Black);
}

TEST_F(DrawCommandsTest, PolygonsAndTheirVertexLists)
{
    Fresh("/POLYGON (10 10 50 10 30 30 FILL 100 0 0 PENWIDTH 0)");
    EXPECT_EQ(Px(30, 15), Red);
    EXPECT_EQ(Px(10, 30), White);
    const int red = CountNotWhite(0, 0, 59, 39);
    EXPECT_GT(red, 300);
    // A first coordinate 0 ends the list at once: nothing is drawn.
    Run("/POLYGON (0 10 50 10 30 35 FILL 0 0 100)", false);
    EXPECT_EQ(CountNotWhite(0, 0, 59, 39), red);
    EXPECT_EQ(state.FillColor, 0xFF0000);  // the options were still read
}

TEST_F(DrawCommandsTest, BlendedPolygonPaintsTheGradientInsideThePolygon)
{
    Fresh("/POLYGON (10 10 50 10 10 30 BLEND 100 0 0 FILL 0 0 100)");
    EXPECT_EQ(Px(12, 10), Red);        // the top row in the blend colour
    EXPECT_EQ(Px(12, 9), White);
    EXPECT_EQ(Px(45, 28), White);      // outside the triangle
    EXPECT_EQ(state.PenStyle, PenNull);
    EXPECT_EQ(state.FillColor, 0xFF0000);
}

TEST_F(DrawCommandsTest, AGradientPastTheRunsTimeLimitStopsAtTheRowItReached)
{
    // A clock that every look at it moves on by a tenth of a second: the
    // run's ten seconds are over after about a hundred looks, long before
    // the 300 rows of each gradient are done.
    double now = 0;
    script.Calls().Clock = [&] { return now += 0.1; };
    int beeps = 0;
    script.Calls().Beep = [&] { ++beeps; };
    std::vector<std::string> log;
    script.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) {
        log.push_back(type + " " + text);
    };
    const std::string after = "\r/BOX (0 0 5 5 NOBLEND FILL 100 0 0 PENWIDTH 0)";
    for (const char* line : {"/BOX (10 0 50 300 BLEND 0 0 0 FILL 50 50 50)",
                             "/OVAL (10 0 50 300 BLEND 0 0 0 FILL 50 50 50)",
                             "/POLYGON (10 1 50 1 50 300 10 300 BLEND 0 0 0 FILL 50 50 50)"}) {
        SCOPED_TRACE(line);
        beeps = 0;
        log.clear();
        Fresh(line + after, 60, 300);
        int painted = 0;
        for (int y = 0; y < 300; ++y) painted += Px(30, y) != White;
        // The gradient stopped at the limit: its top rows are painted, the
        // rest are not, and the run ended with that line.
        EXPECT_NE(Px(30, 2), White);
        EXPECT_GT(painted, 0);
        EXPECT_LT(painted, 150);
        EXPECT_EQ(Px(30, 298), White);
        EXPECT_EQ(Px(2, 2), White);
        EXPECT_TRUE(script.CutShort());
        EXPECT_EQ(beeps, 1);
        EXPECT_NE(std::find(log.begin(), log.end(), "status InterpretScript stopped at line 1 after 10 seconds"),
                  log.end());
    }
}

TEST_F(DrawCommandsTest, PolylineDrawsOpenLinesWithoutTheLastPoint)
{
    Fresh("/POLYLINE (10 10 20 10 20 20 PENCOLOR 0 0 0 FILL 100 0 0)");
    EXPECT_TRUE(AreaIs(10, 10, 20, 10, Black));
    EXPECT_TRUE(AreaIs(20, 10, 20, 19, Black));
    EXPECT_EQ(Px(20, 20), White);
    EXPECT_EQ(CountNotWhite(0, 0, 59, 39), 20);
    EXPECT_EQ(state.FillColor, White);  // FILL is not one of its options
}

TEST_F(DrawCommandsTest, OvalsFillTheirRectangleOrPaintAGradient)
{
    Fresh("/OVAL (10 10 30 30 FILL 100 0 0 PENWIDTH 0)");
    EXPECT_EQ(Px(20, 20), Red);
    EXPECT_EQ(Px(10, 10), White);
    const QRect box = BoxOf(Red);
    EXPECT_GE(box.left(), 10);
    EXPECT_LE(box.right(), 29);
    EXPECT_GE(box.top(), 10);
    EXPECT_LE(box.bottom(), 29);
    Fresh("/OVAL (10 10 30 12 BLEND 0 0 0 FILL 100 100 100)");
    EXPECT_TRUE(AreaIs(10, 9, 29, 9, Black));  // no ellipse: the box's gradient
    EXPECT_TRUE(AreaIs(10, 10, 29, 10, 0x808080));
}

// A pen wider than the painter draws is drawn as wide as it can be, and
// says nothing on the console: a level line covers its columns from the top
// of these small layers to the bottom (its ends are cut square), a
// polygon's outline all of them.
TEST_F(DrawCommandsTest, PensWiderThanThePainterDrawsAreDrawnAsWideAsItCan)
{
    static std::vector<std::string> said;
    struct {
        const char* line;
        QRect covered;
    } cases[] = {
        {"/POLYLINE (10 10 20 10 PENWIDTH 100000 PENCOLOR 0 0 0)", QRect(QPoint(10, 0), QPoint(19, 39))},
        {"/POLYGON (10 10 20 10 15 15 PENWIDTH 2147483647 PENCOLOR 0 0 0)", QRect(QPoint(0, 0), QPoint(59, 39))},
        {"/LINE (10 10 20 10 PENWIDTH 40000 PENCOLOR 0 0 0)", QRect(QPoint(10, 0), QPoint(19, 39))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        said.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { said.push_back(text.toStdString()); });
        Fresh(c.line);
        qInstallMessageHandler(previous);
        EXPECT_EQ(said, std::vector<std::string>{});
        EXPECT_TRUE(AreaIs(c.covered.left(), c.covered.top(), c.covered.right(), c.covered.bottom(), Black));
    }
}

TEST_F(DrawCommandsTest, LineWithPenWidthZeroDrawsNothing)
{
    Fresh("/LINE (10 10 50 10 PENWIDTH 0)");
    EXPECT_EQ(CountNotWhite(0, 0, 59, 39), 0);
    EXPECT_EQ(state.PenWidth, 1);
    EXPECT_EQ(state.PenStyle, PenNull);
    Run("/LINE (10 10 50 10 PENWIDTH 1 PENCOLOR 100 0 0)", false);
    EXPECT_TRUE(AreaIs(10, 10, 49, 10, Red));
    EXPECT_EQ(Px(50, 10), White);
    EXPECT_EQ(state.PenStyle, PenSolid);
}

TEST_F(DrawCommandsTest, FontSettingsAreScaledWhereTheyShouldBe)
{
    script.SetSizeStep(4);
    Fresh("/FONT (FACE ARIAL SIZE 10 BOLD ANGLE 45 ITALICS UNDERLINE STRIKEOUT COLOR 100 0 0)");
    EXPECT_EQ(state.FontFace, "ARIAL");
    EXPECT_EQ(state.FontSize, 16);
    EXPECT_EQ(state.FontWeight, 700);
    EXPECT_EQ(state.FontAngle, 450);
    EXPECT_EQ(state.FontItalic, 1);
    EXPECT_EQ(state.FontUnderline, 1);
    EXPECT_EQ(state.FontStrikeout, 1);
    EXPECT_EQ(state.FontColor, Red);
    Run("/font (face \"times new roman\" nobold noitalics nounderline nostrikeout)", false);
    EXPECT_EQ(state.FontFace, "TIMES NEW ROMAN");
    EXPECT_EQ(state.FontWeight, 100);
    EXPECT_EQ(state.FontItalic + state.FontUnderline + state.FontStrikeout, 0);
}

TEST_F(DrawCommandsTest, ANumberOutside32BitsKeepsTheOldValue)
{
    Fresh("/FONT (SIZE 20)\r/FONT (SIZE 3000000000)\r/BACKGROUND (WIDTH 900)\r/BACKGROUND (HEIGHT 99999999999)");
    EXPECT_EQ(state.FontSize, 20);
    EXPECT_EQ(script.DesignHeight(), 600);
    EXPECT_EQ(script.DesignWidth(), 900);
    EXPECT_NE(script.LastError(), 0);
}

TEST_F(DrawCommandsTest, BackgroundSizesFollowDesignDisplayAndCells)
{
    script.SetSizeStep(3);
    script.SetDisplayWidth(1000);
    script.SetDisplayHeight(700);
    Fresh("/BACKGROUND (FILL 100 100 100 HEIGHT 500)", 1000, 700);
    EXPECT_EQ(script.DesignHeight(), 600);
    EXPECT_EQ(script.DesignWidth(), 800);
    EXPECT_EQ(layers.BackgroundHeight, 760);  // 750, the 50 beyond the display raised to 60
    EXPECT_EQ(layers.BackgroundWidth, 1000);
    EXPECT_EQ(layers.background.image.size(), QSize(1000, 760));
    EXPECT_EQ(layers.cursor.image.size(), QSize(1000, 760));
}

TEST_F(DrawCommandsTest, BackgroundFillsWhiteAndSetsTheBlendForLaterShapes)
{
    script.SetDisplayWidth(60);
    script.SetDisplayHeight(40);
    Fresh("/BOX (1 1 5 5 FILL 100 0 0)\r/BACKGROUND (BLEND 0 0 100)\r/BOX (10 10 20 14)", 60, 40);
    // The display is smaller than the design: the part beyond it is made
    // whole cells (740 raised to 744); 560 rows beyond are 35 cells already.
    EXPECT_EQ(layers.BackgroundWidth, 804);
    EXPECT_EQ(layers.BackgroundHeight, 600);
    EXPECT_EQ(Px(3, 3), White);               // lost with the old layers
    EXPECT_TRUE(AreaIs(10, 9, 19, 9, 0xFF0000));
    EXPECT_TRUE(AreaIs(10, 13, 19, 13, White));
    EXPECT_TRUE(AreaIs(0, 20, 799, 599, White));
}

TEST_F(DrawCommandsTest, TextWithShadowAndAlignments)
{
    Fresh("/FONT (FACE MORVEX2 SIZE 16 SHADOW 2 2 50 50 50)\r/TEXT (20 30 LJ HELLO)", 200, 100);
    const QRect grey = BoxOf(0x808080), black = BoxOf(Black);
    ASSERT_FALSE(grey.isEmpty());
    ASSERT_FALSE(black.isEmpty());
    EXPECT_EQ(grey.right(), black.right() + 2);
    EXPECT_EQ(grey.bottom(), black.bottom() + 2);
    EXPECT_GE(black.left(), 20);
    EXPECT_LT(black.top(), 30);  // drawn on its baseline
    EXPECT_LE(black.bottom(), 30);

    Fresh("/FONT (FACE MORVEX2 SIZE 16 SHADOW 2 2 50 50 50)\r/FONT (NOSHADOW)\r/TEXT (100 30 CJ Hi  there)", 200, 100);
    EXPECT_TRUE(BoxOf(0x808080).isEmpty());
    const QRect centred = BoxOf(Black);
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, 100, 5);
    EXPECT_GE(centred.width(), 8 * 8);  // nine cells of 8, both blanks kept
    EXPECT_LE(centred.width(), 9 * 8);

    Fresh("/FONT (FACE MORVEX2 SIZE 16)\r/TEXT (100 30 RJ WORLD)", 200, 100);
    EXPECT_LT(BoxOf(Black).right(), 100);
    EXPECT_GE(BoxOf(Black).right(), 95);
}

TEST_F(DrawCommandsTest, TextBeforeAnyAlignmentGoesToTheOrigin)
{
    Fresh("/FONT (FACE MORVEX2 SIZE 16)\r/TEXT (100 50 XX HELLO)", 200, 100);
    const QRect box = BoxOf(Black);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(box.left(), 8);
    EXPECT_LT(box.top(), 16);
    // Nothing after the alignment word: nothing drawn.
    Fresh("/FONT (FACE MORVEX2 SIZE 16)\r/TEXT (100 50 LJ)", 200, 100);
    EXPECT_TRUE(BoxOf(Black).isEmpty());
}

TEST_F(DrawCommandsTest, AFreshFormResetsTheStateAndARebuildKeepsIt)
{
    const std::string text = "/TEXT (10 40 LJ MMMM)\r/FONT (FACE MORVEX2 SIZE 16 COLOR 100 0 0 BOLD)\r";
    state.ShadowColor = 0x123456;
    Fresh(text, 100, 50);
    EXPECT_EQ(state.FontWeight, 700);
    EXPECT_EQ(state.ShadowColor, 0x123456);  // no default
    const QImage fresh = layers.background.image.copy();
    EXPECT_TRUE(BoxOf(Red).isEmpty());  // the text came before the colour

    layers.background.image.fill(Qt::white);
    Run(text, false);  // a rebuild: the text uses the run's last font and colour
    EXPECT_FALSE(BoxOf(Red).isEmpty());
    EXPECT_NE(layers.background.image, fresh);

    Run(text, true);  // fresh again: the defaults, but the layer keeps its font
    EXPECT_TRUE(BoxOf(Red).isEmpty());
    EXPECT_EQ(layers.background.font.family().toLower(), "morvex2");
    Fresh(text, 100, 50);  // on new layers: as the first time
    EXPECT_EQ(layers.background.image, fresh);

    Fresh("", 100, 50);
    EXPECT_EQ(state.FontFace, "Arial");
    EXPECT_EQ(state.FontSize, 12);
    EXPECT_EQ(state.FontWeight, 100);
    EXPECT_EQ(state.PenWidth, 1);
    EXPECT_EQ(state.FillColor, White);
    EXPECT_EQ(state.BlendColor, White);
    EXPECT_EQ(state.PenColor, 0);
    EXPECT_FALSE(state.BlendOn);
    EXPECT_FALSE(state.ShadowOn);
}

TEST_F(DrawCommandsTest, BeforeAnyScriptTheStateIsEmpty)
{
    const DrawingState blank;
    EXPECT_EQ(blank.FontFace, "");
    EXPECT_EQ(blank.PenWidth, 0);
    EXPECT_EQ(blank.FillColor, 0);
    layers.BackgroundWidth = 10;
    layers.BackgroundHeight = 10;
    ASSERT_TRUE(layers.CreatePXBitmaps());
    EXPECT_EQ(layers.background.brushColour, Black);
    EXPECT_EQ(layers.background.penColour, Black);
}

TEST_F(DrawCommandsTest, LayersThatCannotBeMadeAtTheStartAreFatal)
{
    std::vector<std::string> shown;
    script.Calls().Fatal = [&](const std::string& title, const std::string& text) {
        shown.push_back(title + "|" + text);
        return true;
    };
    Fresh("/BOX (1 1 5 5)", 20000, 10);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, shown[0].find('|')), "Fatal Forms Mode Error");
    EXPECT_NE(shown[0].find("Forms mode cannot run because its bitmaps\r"), std::string::npos);
    EXPECT_TRUE(script.Halted());
    EXPECT_FALSE(layers.background.Exists());
}

TEST_F(DrawCommandsTest, FarPointsKeepTheDirectionOfTheirLinesAndEdges)
{
    // Slope one half towards a point two billion pixels away: at x = 50 the
    // line is at y = 30.
    for (const char* line : {"/LINE (10 10 2000000000 1000000000 PENWIDTH 3 PENCOLOR 100 0 0)",
                             "/POLYLINE (10 10 2000000000 1000000000 PENWIDTH 3 PENCOLOR 100 0 0)"}) {
        Fresh(line, 100, 80);
        EXPECT_EQ(Px(50, 30), Red) << line;
        EXPECT_EQ(Px(50, 50), White) << line;
    }
    // A sliver between two such edges: 20 rows tall at every column.
    Fresh("/POLYGON (10 10 2000000000 1000000000 10 30 FILL 100 0 0 PENWIDTH 0)", 100, 80);
    EXPECT_EQ(Px(50, 40), Red);
    EXPECT_EQ(Px(50, 60), White);
    EXPECT_EQ(Px(90, 60), Red);
}
