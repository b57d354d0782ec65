// /IMAGE, /PURGE and /GRID.
#include "PictureFixture.h"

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
