// The script reader of the forms drawn into the terminal window: numbers,
// tokens, the drawing commands checked in pixels, the end of a run, the wait
// and the whole fixture form against its golden pictures.

#include "forms_inline/BlendImage.h"
#include "forms_inline/BlendImage.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/InlineScript.h"
#include "shell/Fonts.h"
#include "support/TestApp.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <malloc.h>

using namespace mv;
using namespace mv::forms;

namespace {

// A script reader with a picture of its own. The picture, the objects and the reader's state live
// as long as the struct, so a second call on the same instance paints over what the first one
// left. canvas.Back points at the member back, so a copy would still draw into the picture of the
// original.
struct ScriptRun {
    InlineObjects objs;
    int layout = 0;
    // Members are built in the order they are declared, so objs and layout have to stand before
    // the script that takes them.
    InlineScript script{objs, layout};
    QImage back{800, 1000, QImage::Format_RGB32};
    InlineCanvas canvas;
    explicit ScriptRun(double scale = 1.0)
    {
        objs.Clear();
        // The colour of untouched pixels: a check against 0x123456 means that nothing was drawn
        // there. No script here may paint in it.
        back.fill(0xFF123456);
        canvas.Back = &back;
        canvas.FontScale = scale;
    }
    void operator()(const std::string& text) { script.Run(text, canvas); }
    // Drops the alpha byte, so that the result compares with plain 0xRRGGBB numbers.
    std::uint32_t At(int x, int y) const { return back.pixel(x, y) & 0xFFFFFFu; }
};

// 0x00RRGGBB of a script colour.
std::uint32_t Rgb(int c)
{
    // A script colour has red in its lowest byte: 255 is red, 65280 green and 16711680 (0xFF0000)
    // blue, the reverse of the order in a QImage pixel.
    return InlinePixel(c) & 0xFFFFFFu;
}

TEST(InlineScriptText, Numbers)
{
    // Reading stops at the first character that doesn't fit, so "+7x" gives 7 and "1E" gives 1,
    // while text without a leading number gives 0. Hex is taken as a signed 32-bit value, which
    // makes &HFFFFFFFF -1. A number too large for a double gives 0, not infinity.
    struct Case { const char* token; double value; } cases[] = {
        {"12", 12}, {"-3.5", -3.5}, {"+7x", 7}, {"1E3", 1000}, {"2.5e-1", 0.25}, {"1E", 1},
        {"&HFF", 255}, {"&HFF&", 255}, {"&O17", 15}, {"&HFFFFFFFF", -1}, {"abc", 0}, {"", 0},
        {".5", 0.5}, {"-", 0}, {"1e999", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(InlineNumber(c.token), c.value) << c.token;
    // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4. A value outside the int
    // range, such as 1e12, becomes 0.
    struct R { double v; int n; } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1e12, 0}, {0.49, 0}};
    for (const auto& r : rounds) EXPECT_EQ(InlineNearest(r.v), r.n) << r.v;
}

// The lookup ignores case and wants the whole word; 0 means that the word is no command.
TEST(InlineScriptText, CommandWords)
{
    EXPECT_EQ(InlineScript::CommandNumber("/box"), 4);
    EXPECT_EQ(InlineScript::CommandNumber("/BOX(10"), 0);
    EXPECT_EQ(InlineScript::CommandNumber("/GRID"), 31);
    EXPECT_EQ(InlineScript::CommandNumber("/END"), 0);
    EXPECT_EQ(InlineScript::CommandNumber(""), 0);
}

TEST(InlineScriptDrawing, BoxFillOutlineAndCase)
{
    ScriptRun r;
    r("/box (10 10 20 20 FILL 255 PENCOLOR 16711680 PENWIDTH 1)\n/BOX(30 30 40 40 FILL 65280)\n");
    EXPECT_EQ(r.At(15, 15), Rgb(255)) << "inside";
    EXPECT_EQ(r.At(10, 15), Rgb(16711680)) << "left edge";
    EXPECT_EQ(r.At(20, 20), Rgb(16711680)) << "right and bottom edges are included";
    EXPECT_EQ(r.At(21, 21), 0x123456u);
    EXPECT_EQ(r.At(35, 35), 0x123456u) << "a word glued to its parameters is no command";
}

TEST(InlineScriptDrawing, StateCarriesFromCommandToCommand)
{
    ScriptRun r;
    // The box names no FILL and takes the 255 of the background before it. With pen width 0 its
    // corner (10, 10) shows that fill too.
    r("/BACKGROUND (FILL 255)\n/BOX (10 10 110 110 PENWIDTH 0)\n");
    EXPECT_EQ(r.script.FormHeight(), 600);
    EXPECT_EQ(r.At(10, 10), Rgb(255)) << "no visible outline";
    EXPECT_EQ(r.At(60, 60), Rgb(255));
    EXPECT_EQ(r.At(799, 600), Rgb(255));
    EXPECT_EQ(r.At(5, 601), 0x123456u);

    ScriptRun b;
    b("/BOX (0 10 100 20 FILL 255 BLEND 16711680)\n/LINE (0 50 100 50 PENCOLOR 0)\n");
    EXPECT_EQ(b.At(50, 50), 0x123456u) << "after a gradient a line without PENWIDTH is invisible";
}

// A gradient is painted from the top down in bands two rows high, one row apart, so each band
// covers the lower row of the one before. From 10 to 20 that makes 11 bands, the first on rows 9
// and 10, the last on rows 19 and 20.
TEST(InlineScriptDrawing, GradientBands)
{
    ScriptRun r;
    r("/BOX (0 10 100 20 FILL 255 BLEND 16711680)\n");
    EXPECT_EQ(r.At(50, 9), Rgb(16711680)) << "first band at rows 9 and 10 in the blend colour";
    EXPECT_EQ(r.At(50, 20), Rgb(255)) << "last band at rows 19 and 20 in the fill colour";
    EXPECT_EQ(r.At(50, 19), Rgb(255));
    EXPECT_EQ(r.At(50, 21), 0x123456u);
    EXPECT_EQ(r.At(50, 8), 0x123456u);
    EXPECT_EQ(r.script.State().FillColor, 255);
    EXPECT_EQ(r.script.State().PenStyle, 5);
    // A middle band mixes the channels.
    const std::uint32_t mid = r.At(50, 15);
    // Row 15 ends up with the band that starts there, six steps of ten from blue to red: red is
    // 255 * 6 / 10 = 153 (0x99), blue 255 * 4 / 10 = 102 (0x66).
    EXPECT_EQ(mid, 0x990066u);

    ScriptRun z;
    z("/BOX (0 30 100 30 FILL 255 BLEND 16711680)\n");
    EXPECT_EQ(z.At(50, 30), Rgb(255)) << "a zero-height gradient paints one band";
    EXPECT_EQ(z.At(50, 29), Rgb(255));
    EXPECT_EQ(z.At(50, 31), 0x123456u);

    ScriptRun far;
    far("/BOX (0 -100000 100 2000000000 FILL 255 BLEND 0)\n");  // stays inside the picture, quickly
    EXPECT_NE(far.At(50, 500), 0x123456u);
}

TEST(InlineScriptDrawing, PolygonPointListEndsAtZero)
{
    ScriptRun r;
    // A coordinate of 0 ends the list, here the y of the second point. That leaves one vertex, and
    // nothing is drawn.
    r("/POLYGON (10 10 100 0 50 80 FILL 255)\n");
    EXPECT_EQ(r.script.PolyPoints().size(), 1);
    EXPECT_EQ(r.At(10, 10), 0x123456u);
    r("/POLYGON (10 10 100 10 50 80 FILL 255 PENCOLOR 255)\n");
    EXPECT_EQ(r.script.PolyPoints().size(), 3);
    EXPECT_EQ(r.At(50, 30), Rgb(255));
    // Past 101 vertices the rest are read and dropped; the options still count.
    std::string many = "/POLYLINE (";
    for (int k = 1; k <= 120; ++k) many += std::to_string(k) + " " + std::to_string(k) + " ";
    // The first 101 points are kept, not the last ones, so the list ends at (101, 101). PENWIDTH
    // is only found if the reader also consumes the 19 pairs it drops.
    r(many + "PENWIDTH 3 PENCOLOR 255)\n");
    ASSERT_EQ(r.script.PolyPoints().size(), 101);
    EXPECT_EQ(r.script.PolyPoints().back(), QPoint(101, 101));
    EXPECT_EQ(r.script.State().PenWidth, 3);
}

// A pen wider than the painter draws is drawn as wide as it can be (over
// the whole picture here), and says nothing on the console.
TEST(InlineScriptDrawing, PensWiderThanThePainterDrawsCoverThePicture)
{
    // Static because a Qt message handler is a plain function pointer: the lambda can't capture
    // anything, but it can reach a static. It is cleared for each line.
    static std::vector<std::string> said;
    for (const char* line : {"/POLYLINE (10 10 20 10 PENWIDTH 100000 PENCOLOR 255)\n",
                             "/POLYGON (10 10 20 10 15 15 PENWIDTH 50000 PENCOLOR 255)\n"}) {
        SCOPED_TRACE(line);
        said.clear();
        ScriptRun r;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { said.push_back(text.toStdString()); });
        r(line);
        // The handler is global to the process, so it is put back before the checks, which may
        // print messages themselves.
        qInstallMessageHandler(previous);
        EXPECT_EQ(said, std::vector<std::string>{});
        EXPECT_EQ(r.At(400, 500), Rgb(255));
        EXPECT_EQ(r.At(799, 999), Rgb(255));
    }
}

TEST(InlineScriptDrawing, OvalLineGridScaled)
{
    ScriptRun r(2.0);
    // Twice the units: the oval from 10 to 60 covers pixels 20 to 120 with its centre at 70, and
    // (22, 22) lies inside that square but outside the curve. The line at 200 lands on row 400.
    r("/OVAL (10 10 60 60 FILL 65280 PENCOLOR 0)\n/LINE (0 200 100 200 PENWIDTH 1 PENCOLOR 255)\n");
    EXPECT_EQ(r.At(70, 70), Rgb(65280)) << "oval centre at twice the units";
    EXPECT_EQ(r.At(22, 22), 0x123456u) << "outside the curve";
    EXPECT_EQ(r.At(100, 400), Rgb(255));
    ScriptRun g;
    g("/GRID\n");
    // The untouched pixel at (5, 5) shows that row 5 carries no horizontal line, so these two
    // pixels belong to vertical lines.
    EXPECT_EQ(g.At(10, 5), 0u);
    EXPECT_EQ(g.At(100, 5), Rgb(255)) << "every hundredth line red";
    EXPECT_EQ(g.At(5, 5), 0x123456u);
    EXPECT_EQ(g.At(5, 605), 0x123456u) << "nothing below the grid";
}

TEST(InlineScriptDrawing, FontOptionsAndText)
{
    ScriptRun r;
    r("/FONT (FACE \"dejavu sans mono\" SIZE 12 BOLD COLOR 255)\n");
    EXPECT_EQ(r.script.State().FontFace, "DEJAVU SANS MONO");
    EXPECT_EQ(r.script.State().FontSize, 12);
    EXPECT_EQ(r.script.State().FontWeight, 700);
    r("/FONT (SIZE 20 FACE \"sans\")\n");
    EXPECT_EQ(r.script.State().FontFace, "SANS");
    // Without LJ/RJ/CJ the first text of a run lands at the top-left corner.
    ScriptRun t;
    t("/FONT (SIZE 24 COLOR 255)\n/TEXT (400 400 XX WWWW)\n");
    int red = 0, far = 0;
    // Each pixel that differs from the background counts, whatever its colour, so blended glyph
    // edges are included; the position alone picks the counter.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 800; ++x)
            if ((t.back.pixel(x, y) & 0xFFFFFFu) != 0x123456u) (x < 100 && y < 40 ? red : far)++;
    EXPECT_GT(red, 0);
    EXPECT_EQ(far, 0);
    ScriptRun lj;
    lj("/FONT (SIZE 24 COLOR 255)\n/TEXT (400 400 LJ WWWW)\n");
    EXPECT_EQ(lj.script.State().TextAlign, 25);
    int near = 0;
    for (int y = 370; y < 402; ++y)
        for (int x = 400; x < 520; ++x)
            if ((lj.back.pixel(x, y) & 0xFFFFFFu) != 0x123456u) ++near;
    EXPECT_GT(near, 0) << "baseline at the point";
}

TEST(InlineScriptDrawing, BackgroundPolylineNullLineAndShadowInPixels)
{
    ScriptRun r;
    r.canvas.InnerWidth = 300;
    r("/BACKGROUND (FILL 255 HEIGHT 600)\n");
    EXPECT_EQ(r.At(0, 0), Rgb(255));
    EXPECT_EQ(r.At(300, 600), Rgb(255)) << "right and bottom edges included";
    EXPECT_EQ(r.At(301, 10), 0x123456u);
    EXPECT_EQ(r.At(10, 601), 0x123456u);
    r("/POLYLINE (10 700 100 700 100 790 FILL 65280 PENWIDTH 1 PENCOLOR 16711680)\n");
    EXPECT_EQ(r.At(50, 700), Rgb(16711680));
    EXPECT_EQ(r.At(100, 750), Rgb(16711680));
    EXPECT_EQ(r.At(50, 750), 0x123456u) << "a polyline is not filled";
    // The second line sets a colour but no width, which is not enough to bring a visible pen back.
    r("/LINE (0 900 200 900 PENWIDTH 0 PENCOLOR 255)\n/LINE (0 910 200 910 PENCOLOR 255)\n");
    EXPECT_EQ(r.At(100, 900), 0x123456u) << "pen width 0: an invisible line";
    EXPECT_EQ(r.At(100, 910), 0x123456u) << "without PENWIDTH the null pen stays";
    ScriptRun t;
    t("/FONT (SIZE 30 COLOR 255 SHADOW 40 0 65280)\n/TEXT (100 100 LJ W)\n");
    int red = 0, green = 0, elsewhere = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            // A changed pixel above row 70 or below row 101 is an error in any colour. Inside
            // those rows only pure red and pure green count, so blended edges are ignored, and the
            // colour decides in columns 135 to 139, where the two ranges overlap.
            const std::uint32_t p = t.At(x, y);
            if (p == 0x123456u) continue;
            if (y < 70 || y > 101) ++elsewhere;
            else if (p == Rgb(255) && x >= 95 && x < 140) ++red;
            else if (p == Rgb(65280) && x >= 135 && x < 185) ++green;
        }
    EXPECT_GT(red, 20) << "the text on its baseline";
    EXPECT_GT(green, 20) << "its shadow 40 pixels to the right";
    EXPECT_EQ(elsewhere, 0);
}

// Text in a bitmap face drawn at an angle keeps no memory of its glyphs:
// drawing 100,000 turned glyphs a second time leaves the heap where it was
// (Qt's own turned drawing kept about a hundred bytes a glyph).
TEST(InlineScriptDrawing, TurnedTextKeepsNoMemory)
{
    ASSERT_EQ(RegisterTerminalFonts(MORVEX_BUILD_DIR), -1);
    ScriptRun r;
    std::string text;
    // Steps of 7 through 94 characters visit each one, as the two numbers share no factor. The
    // codes run from 33 to 126, so the text holds no blank. 500 characters on 200 lines make the
    // 100,000 glyphs.
    for (int i = 0; i < 500; ++i) text += static_cast<char>(33 + i * 7 % 94);
    const auto draw = [&] {
        for (int line = 0; line < 200; ++line)
            r("/FONT (FACE MORVEX2 SIZE 16 ANGLE 30 COLOR 255)\n/TEXT (" + std::to_string(line * 3) + " 400 LJ " +
              text + ")\n");
    };
    draw();  // the glyphs the engine keeps once
    const std::size_t before = mallinfo2().uordblks;
    draw();
    const std::size_t after = mallinfo2().uordblks;
    // 2 MiB over 100,000 glyphs is about 21 bytes each: room for noise in the heap, but far below
    // a loss of a hundred bytes a glyph, which would come to some 10 MB.
    EXPECT_LT(after, before + 2u * 1024 * 1024) << "heap " << before << " -> " << after << " bytes";
    // Without this check, a script that draws nothing would pass the heap test as well.
    int drawn = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 800; ++x)
            if (r.At(x, y) != 0x123456u) ++drawn;
    EXPECT_GT(drawn, 1000) << "the text is drawn";
}

TEST(InlineScriptEnd, FormHeightAndFormRows)
{
    // 600 is the least height: 20 lines of 16 pixels are only 320 and are raised to it. 999999999
    // lines of 16 pixels would overflow an int; for that case only the limit on the rows is
    // checked, 2432 / 16 = 152.
    struct Case { std::string line; int height; } cases[] = {
        {"/BACKGROUND (HEIGHT 100)", 600}, {"/BACKGROUND (LINES 20)", 600}, {"/BACKGROUND (HEIGHT 1200)", 1200},
        {"/BACKGROUND (LINES 999999999)", 600},
    };
    for (const auto& c : cases) {
        ScriptRun r;
        r.layout = 1;
        r.canvas.CellHeight = 16;
        r.canvas.FormBitmapHeight = 2432;
        r(c.line + "\n");
        if (c.line.find("999999999") == std::string::npos) {
            EXPECT_EQ(r.script.FormHeight(), c.height) << c.line;
        }
        EXPECT_LE(r.script.FormRows(), 2432 / 16) << c.line;
    }
    ScriptRun r;
    r.layout = 1;
    r.canvas.FormBitmapHeight = 3000;
    r("/BACKGROUND (HEIGHT 1200)\n");
    // 1200 pixels make 75 rows of 16, which the bitmap of 3000 has room for. MaxRow then cuts the
    // same form to 40.
    EXPECT_EQ(r.script.FormRows(), 75);
    r.canvas.MaxRow = 40;
    r("/BACKGROUND (HEIGHT 1200)\n");
    EXPECT_EQ(r.script.FormRows(), 40);
}

TEST(InlineScriptEnd, RadioGroupsKeepOneSelected)
{
    ScriptRun r;
    const char* groups[] = {"A", "A", "A", "B", "B"};
    for (const char* g : groups) {
        const int i = r.objs.AddObject(kRadio);
        r.objs.Radio()[i].Name = g;
    }
    r.objs.Radio()[5].Value = kTrue;
    // Even an empty script goes through the end of a run, which settles the groups. Group A has
    // nothing selected and gets its first member; group B keeps member 5. The list counts from 1.
    r("");
    const int want[] = {kTrue, kFalse, kFalse, kFalse, kTrue};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(r.objs.Radio()[i].Value, want[i - 1]) << i;
}

TEST(InlineScriptEnd, WaitIsADeadlineOnTheEventLoop)
{
    ScriptRun r;
    int finished = 0;
    r.script.SetOnFinished([&] { ++finished; });
    QElapsedTimer clock;
    clock.start();
    r("/WAITUNTIL (5)\n/BOX (0 0 10 10 FILL 255)\n");
    EXPECT_LT(clock.elapsed(), 1000) << "the run does not block";
    EXPECT_TRUE(r.script.ScriptWaitActive());
    // Called directly because operator() drops the return value. 0 comes back and the picture
    // stays as it was, so the waiting run is not disturbed.
    EXPECT_EQ(r.script.Run("/BOX (20 20 30 30 FILL 255)\n", r.canvas), 0);
    EXPECT_EQ(r.At(25, 25), 0x123456u) << "a run during the wait returns at once";
    // The macro keeps the event loop running, which the wait needs in order to end.
    QTRY_VERIFY_WITH_TIMEOUT(finished == 1, 6000);
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_FALSE(r.script.ScriptWaitActive());
}

TEST(InlineBlend, Table)
{
    // t is the background's share in percent, held to 0 to 100, so 250 acts as 100 and -7 as 0.
    // Fractions are cut off: half of 255 gives 127 (0x7F). Half of 200 plus half of 100 gives 150
    // (0x96).
    struct Case { int t; std::uint32_t img, bg, want; } cases[] = {
        {50, 0xFFFFFF, 0x000000, 0x7F7F7F}, {50, 0xC8C8C8, 0x646464, 0x969696}, {100, 0x102030, 0x405060, 0x405060},
        {0, 0x102030, 0x405060, 0x102030}, {250, 0x102030, 0x405060, 0x405060}, {-7, 0x102030, 0x405060, 0x102030},
    };
    for (const auto& c : cases) {
        QImage dest(4, 1, QImage::Format_RGB32);
        dest.fill(0xFF000000u | c.bg);
        QImage img(2, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, 0xFF00FF00u);  // the key
        img.setPixel(1, 0, 0xFF000000u | c.img);
        // The key position counts from 1, so 1, 1 is the pixel (0, 0) of the image. The call also
        // writes the result into the image, which is why each case builds a new one.
        BlendImage(dest, 1, 0, 2, 1, img, 1, 1, c.t);
        EXPECT_EQ(dest.pixel(1, 0) & 0xFFFFFFu, c.bg) << "key pixel shows the background, t " << c.t;
        EXPECT_EQ(dest.pixel(2, 0) & 0xFFFFFFu, c.want) << c.t;
        EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFFu, c.want) << "the image holds the composed picture";
        EXPECT_EQ(dest.pixel(0, 0) & 0xFFFFFFu, c.bg);
    }
}

TEST(InlineBlend, NearKeyAndOutsideKey)
{
    QImage dest(3, 1, QImage::Format_RGB32);
    dest.fill(0xFF000000u);
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFF00FF00u);
    img.setPixel(1, 0, 0xFF00FF01u);  // differs in one byte: mixed
    img.setPixel(2, 0, 0xFF00FF00u);  // same as the key: background
    BlendImage(dest, 0, 0, 3, 1, img, 1, 1, 0);
    EXPECT_EQ(dest.pixel(1, 0) & 0xFFFFFFu, 0x00FF01u);
    EXPECT_EQ(dest.pixel(2, 0) & 0xFFFFFFu, 0u);
    // A key pixel outside the image: no key colour, and nothing read outside.
    QImage d2(3, 1, QImage::Format_RGB32);
    d2.fill(0xFF000000u);
    QImage i2(3, 1, QImage::Format_RGB32);
    i2.fill(0xFF00FF00u);
    // Column 9 is outside the three pixels, so no colour is the key and the green, which would
    // otherwise let the background through, is drawn.
    BlendImage(d2, 0, 0, 3, 1, i2, 9, 1, 0);
    EXPECT_EQ(d2.pixel(1, 0) & 0xFFFFFFu, 0x00FF00u);
    // Partly outside the destination: only the inside part is drawn.
    QImage d3(2, 2, QImage::Format_RGB32);
    d3.fill(0xFF000000u);
    QImage i3(4, 4, QImage::Format_RGB32);
    i3.fill(0xFFFFFFFFu);
    // Shifted by -1, the destination's (1, 1) takes image pixel (2, 2). The key position 0, 0 lies
    // outside when counting from 1; if white were the key, the pixel would stay black.
    BlendImage(d3, -1, -1, 4, 4, i3, 0, 0, 0);
    EXPECT_EQ(d3.pixel(1, 1) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(InlineFixture, GoldenAtTwoScales)
{
    const std::string dir = std::string(MORVEX_TEST_DATA) + "/forms_inline/";
    const std::string script = mvtest::ReadFileBytes(dir + "drawing.txt");
    ASSERT_FALSE(script.empty());
    for (double scale : {1.0, 1.25}) {
        ScriptRun r(scale);
        r.back.fill(0xFFFFFFFFu);
        r.canvas.InnerWidth = 800;
        r(script);
        const QImage picture = r.back.copy(0, 0, 800, 1000).convertToFormat(QImage::Format_RGB32);
        const std::string name = dir + (scale == 1.0 ? "drawing_100.png" : "drawing_125.png");
        // With the variable set the picture is saved first and then read back, so such a run
        // renews the golden files and compares the picture with itself.
        if (std::getenv("MORVEX_WRITE_GOLDENS")) picture.save(QString::fromStdString(name));
        QImage golden(QString::fromStdString(name));
        ASSERT_FALSE(golden.isNull()) << name;
        // QImage's comparison takes the format into account, and a PNG may load in another one, so
        // both sides are brought to RGB32.
        EXPECT_EQ(golden.convertToFormat(QImage::Format_RGB32), picture) << name;
    }
}

} // namespace
