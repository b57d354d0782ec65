// /IMAGE, /PURGE and /GRID.
#include "PictureFixture.h"
#include "support/Golden.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

using namespace mv::forms;
using namespace picturetest;

class PictureCommandsTest : public PictureTest {
protected:
    QTemporaryDir dir;
    std::string cache;

    void SetUp() override
    {
        PictureTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        cache = dir.path().toStdString() + "/cache";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache)));
        script.SetCacheFolder(cache);
    }

    // A 10 x 10 red picture with green pixels at (1, 1) and (5, 5).
    void WritePicture(const std::string& name)
    {
        QImage pic(10, 10, QImage::Format_RGB32);
        pic.fill(PixelOf(Red));
        pic.setPixel(1, 1, PixelOf(0x00FF00));
        pic.setPixel(5, 5, PixelOf(0x00FF00));
        ASSERT_TRUE(pic.save(QString::fromStdString(cache + "/" + name), "PNG"));
    }

    void Fresh(const std::string& text, int w = 100, int h = 100)
    {
        layers.DeletePXBitmaps();
        layers.BackgroundWidth = w;
        layers.BackgroundHeight = h;
        Run(text, true);
    }

    void Touch(const std::string& name, int year)
    {
        const std::string path = cache + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = 0;
        t.tm_mday = 15;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        utimbuf times{std::mktime(&t), std::mktime(&t)};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    bool Exists(const std::string& name) const { return QFile::exists(QString::fromStdString(cache + "/" + name)); }
};

TEST_F(PictureCommandsTest, PicturesAreStretchedByTheirFactors)
{
    WritePicture("logo.png");
    struct Case {
        const char* options;
        int w, h;
    };
    const Case cases[] = {
        {"", 10, 10},          {"XSIZE 2 YSIZE 3", 20, 30}, {"XSIZE 2 YSIZE 3 SIZE 1", 20, 30},
        {"XSIZE 2 YSIZE 3 SIZE 2", 20, 20}, {"SIZE 0.5", 6, 6}, {"SIZE 0", 0, 0},
    };
    for (const Case& c : cases) {
        Fresh(std::string("/IMAGE (10 10 LOGO.PNG ") + c.options + ")");
        EXPECT_EQ(CountNotWhite(0, 0, 99, 99), c.w * c.h) << c.options;
        if (c.w > 0) {
            EXPECT_EQ(Px(10, 10), Red) << c.options;
            EXPECT_EQ(Px(9 + c.w, 9 + c.h), Red) << c.options;
        }
    }
}

TEST_F(PictureCommandsTest, AMaskPointGivesTheKeyColour)
{
    WritePicture("Logo.Png");  // found whatever the case of its name
    Fresh("/IMAGE (10 10 logo.png MASK 1 1)");
    EXPECT_EQ(Px(11, 11), White);
    EXPECT_EQ(Px(15, 15), White);
    EXPECT_EQ(CountNotWhite(0, 0, 99, 99), 98);
    // x 0: no transparency; a point outside the picture: no key colour.
    for (const char* mask : {"MASK 0 0", "MASK 0 1", "MASK 50 50", "MASK 1 -1"}) {
        Fresh(std::string("/IMAGE (10 10 LOGO.PNG ") + mask + ")");
        EXPECT_EQ(Px(11, 11), 0x00FF00) << mask;
        EXPECT_EQ(CountNotWhite(0, 0, 99, 99), 100) << mask;
    }
    // At scale 1.25 the picture is 13 x 13 and the mask point is scaled
    // too: (1, 1) becomes (1, 1), a green pixel; (2, 2) becomes (2, 2), red,
    // which leaves only the two stretched green pixels.
    script.SetSizeStep(3);
    Fresh("/IMAGE (8 8 LOGO.PNG MASK 2 2)");
    EXPECT_EQ(CountNotWhite(0, 0, 99, 99), 2);
    Fresh("/IMAGE (8 8 LOGO.PNG MASK 1 1)");
    EXPECT_EQ(CountNotWhite(0, 0, 99, 99), 13 * 13 - 2);
}

TEST_F(PictureCommandsTest, APictureThatCannotBeLoadedDrawsNothing)
{
    QFile bad(QString::fromStdString(cache + "/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    Fresh("/IMAGE (10 10 BAD.PNG)\r/IMAGE (10 10 MISSING.PNG)\r/IMAGE (10 10)");
    EXPECT_EQ(CountNotWhite(0, 0, 99, 99), 0);
}

TEST_F(PictureCommandsTest, PurgeDeletesNamedCacheFilesOlderThanTheStamp)
{
    Touch("a.bmp", 2006);
    Touch("b.bmp", 2006);
    Touch("c.bmp", 2010);
    Touch("D.bmp", 2006);
    Fresh("/PURGE (a.bmp 999999999999 b.bmp 190001010000 c.bmp 200709011200 d.BMP 200709011200)");
    EXPECT_FALSE(Exists("a.bmp"));
    EXPECT_TRUE(Exists("b.bmp"));
    EXPECT_TRUE(Exists("c.bmp"));   // written after the stamp
    EXPECT_FALSE(Exists("D.bmp"));  // names match without regard to case
}

TEST_F(PictureCommandsTest, PurgeTakesPlainNamesOnly)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache + "/sub")));
    Touch("sub/x.bmp", 2006);
    Touch("form.txt", 2006);
    Touch("y.bmp", 2006);
    Fresh("/PURGE (sub\\x.bmp 999999999999 sub/x.bmp 999999999999 form.txt 999999999999 "
          "FORM.TXT 999999999999 C:y.bmp 999999999999 y.bmp abc)");
    EXPECT_TRUE(Exists("sub/x.bmp"));
    EXPECT_TRUE(Exists("form.txt"));
    EXPECT_TRUE(Exists("y.bmp"));  // a stamp that is no number deletes nothing
}

TEST_F(PictureCommandsTest, GridLinesAndLabelsOfAnOrdinaryForm)
{
    script.SetDisplayWidth(800);
    script.SetDisplayHeight(600);
    Fresh("/GRID", 800, 600);
    const Colour grey = 0xC0C0C0, light = 0x8080FF;
    EXPECT_EQ(Px(10, 5), grey);
    EXPECT_EQ(Px(11, 5), White);
    EXPECT_EQ(Px(5, 9), grey);
    EXPECT_EQ(Px(5, 10), White);
    EXPECT_EQ(Px(100, 50), light);
    EXPECT_EQ(Px(50, 100), light);
    EXPECT_EQ(Px(5, 599), grey);
    EXPECT_EQ(state.PenColor, light);
    EXPECT_EQ(state.PenWidth, 1);
    EXPECT_EQ(state.PenStyle, PenSolid);
    // Black labels across: 100 to 700, not 800.
    auto blackIn = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Px(x, y) == Black) ++n;
        return n;
    };
    EXPECT_GT(blackIn(688, 0, 711, 24), 0);
    EXPECT_EQ(blackIn(780, 0, 799, 599), 0);
    EXPECT_GT(blackIn(88, 0, 111, 24), 0);
    // Labels down in light red at the left, 100 to 500 (600 is too low).
    auto lightIn = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Px(x, y) == light && x % 10 != 0 && (y + 1) % 10 != 0) ++n;
        return n;
    };
    EXPECT_GT(lightIn(8, 484, 40, 499), 0);
    EXPECT_EQ(lightIn(8, 584, 40, 598), 0);
}

// Grids alone, drawn again and again, between other drawing, at other size
// steps and on layers larger and smaller than the design, compared pixel for
// pixel with pictures kept in tests/data/forms/picture (MORVEX_UPDATE_GOLDEN=1
// rewrites them). A grid drawn again over its own picture changes nothing, so
// some cases share a picture.
TEST_F(PictureCommandsTest, GridPictures)
{
    struct Run {
        int step;  // the size step the run draws at
        const char* text;
        float scale = 0;  // the scale alone, when not 0 (a window about to fit)
        int align = -1;   // the background's text alignment, set before the run when not -1
    };
    struct Case {
        const char* golden;
        int designW, designH, layerW, layerH;
        std::vector<Run> runs;  // the first a fresh form, the rest rebuilds on its layers
    };
    const std::vector<Case> cases = {
        {"grid_plain", 300, 200, 300, 200, {{2, "/GRID"}}},
        {"grid_plain", 300, 200, 300, 200, {{2, "/GRID\r/GRID\r/GRID"}}},
        {"grid_plain", 300, 200, 300, 200, {{2, "/GRID"}, {2, "/GRID"}, {2, "/FONT (SIZE 30)\r/GRID"}}},
        {"grid_between", 300, 200, 300, 200,
         {{2, "/BOX (20 20 150 120 FILL 0 0 100)\r/GRID\r/LINE (0 0 299 199 PENWIDTH 3)\r/GRID\r"
              "/FONT (FACE MORVEX2 SIZE 16 COLOR 100 0 0)\r/TEXT (40 60 LJ over the grid)\r/GRID\r/GRID\r"
              "/LINE (500 10 600 10)\r/GRID\r/LINE (5 190 290 190)"}}},
        {"grid_scale08", 400, 300, 320, 240, {{1, "/GRID\r/GRID"}}},
        {"grid_scale125_cut", 400, 300, 300, 200, {{3, "/GRID"}}},
        {"grid_wide_layer", 250, 150, 330, 220,
         {{2, "/GRID\r/GRID"}, {2, "/BOX (0 0 60 60 FILL 0 100 0)\r/GRID\r/GRID"}}},
        {"grid_two_steps", 300, 200, 300, 200, {{2, "/GRID"}, {1, "/GRID"}, {1, "/GRID"}}},
        {"grid_two_scales", 300, 200, 300, 200, {{2, "/GRID"}, {2, "/GRID", 1.25f}}},
        {"grid_two_alignments", 300, 200, 300, 200, {{2, "/GRID"}, {2, "/GRID", 0, TextAlign::Baseline}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        script.SetDesignWidth(c.designW);
        script.SetDesignHeight(c.designH);
        layers.DeletePXBitmaps();
        layers.BackgroundWidth = c.layerW;
        layers.BackgroundHeight = c.layerH;
        bool fresh = true;
        for (const Run& r : c.runs) {
            script.SetSizeStep(r.step);
            if (r.scale != 0) script.SetScaleFactor(r.scale);
            if (r.align != -1) layers.background.textAlign = r.align;
            PictureTest::Run(r.text, fresh);
            fresh = false;
        }
        ASSERT_TRUE(layers.background.Exists());
        EXPECT_TRUE(mvtest::MatchesGoldenFile(layers.background.image,
                                              std::string(MORVEX_TEST_DATA) + "/forms/picture/" + c.golden + ".png",
                                              c.golden));
    }
    script.SetSizeStep(2);
}

// A grid drawn again leaves the layer's text position, colours and font as
// drawing the first one did, with labels placed at the current position
// (after /TEXT) and without.
TEST_F(PictureCommandsTest, GridDrawnAgainLeavesTheLayerAsTheFirst)
{
    struct Left {
        std::int64_t currentX, currentY;
        Colour textColour, penColour;
        bool hasBrush;
        QFont font;
        int textAlign;
        Colour statePen;
    };
    auto after = [&](const std::string& text) {
        Fresh(text, 300, 200);
        const DrawingLayer& bg = layers.background;
        return Left{bg.currentX, bg.currentY, bg.textColour, bg.penColour, bg.hasBrush, bg.font, bg.textAlign,
                    state.PenColor};
    };
    script.SetDesignWidth(300);
    script.SetDesignHeight(200);
    for (const std::string& before :
         {std::string(), std::string("/TEXT (10 10 LJ x)\r"), std::string("/TEXT (10 10 RJ x)\r")}) {
        SCOPED_TRACE(before);
        const Left once = after(before + "/GRID");
        const Left thrice = after(before + "/GRID\r/GRID\r/GRID");
        EXPECT_EQ(thrice.currentX, once.currentX);
        EXPECT_EQ(thrice.currentY, once.currentY);
        EXPECT_EQ(thrice.textColour, once.textColour);
        EXPECT_EQ(thrice.penColour, once.penColour);
        EXPECT_EQ(thrice.hasBrush, once.hasBrush);
        EXPECT_EQ(thrice.font, once.font);
        EXPECT_EQ(thrice.textAlign, once.textAlign);
        EXPECT_EQ(thrice.statePen, once.statePen);
    }
    // Drawn again on a layer whose text position and colour were moved
    // without drawing.
    const Left once = after("/TEXT (10 10 LJ x)\r/GRID");
    layers.background.currentX = 12345;
    layers.background.currentY = 678;
    layers.background.textColour = 0x123456;
    Run("/GRID", false);
    EXPECT_EQ(layers.background.currentX, once.currentX);
    EXPECT_EQ(layers.background.currentY, once.currentY);
    EXPECT_EQ(layers.background.textColour, once.textColour);
}
