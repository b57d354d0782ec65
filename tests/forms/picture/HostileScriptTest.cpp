// Scripts written to hurt: sizes, rows and names far out of range. They
// finish, allocate no more than a layer and touch nothing outside the
// cache folder.
#include "PictureFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <unistd.h>

using namespace mv::forms;
using namespace picturetest;

// Each test gets its own root folder: the picture and a file named victim lie in the root, and the
// script may use only root/cache. SetUp records the whole tree and TearDown compares it, so every
// test also checks the disk, even where its body looks only at pixels.
class HostileScriptTest : public PictureTest {
protected:
    QTemporaryDir dir;
    std::string root, cache;

    void SetUp() override
    {
        PictureTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        cache = root + "/cache";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache)));
        script.SetCacheFolder(cache);
        QImage pic(4, 4, QImage::Format_RGB32);
        pic.fill(PixelOf(Red));
        // The picture is saved under both spellings, so that a name leading out of the cache would
        // find a file whether or not its case is kept.
        ASSERT_TRUE(pic.save(QString::fromStdString(root + "/x.png"), "PNG"));
        ASSERT_TRUE(pic.save(QString::fromStdString(root + "/X.PNG"), "PNG"));
        WriteFile(root + "/victim", "keep");
        WriteFile(cache + "/form.txt", "/BOX (1 1 2 2)\r\n");
        // These three links stand inside the cache but resolve outside it: a picture, a plain file
        // and a folder. A check of the name alone would let them through.
        ASSERT_EQ(::symlink((root + "/x.png").c_str(), (cache + "/link.png").c_str()), 0);
        ASSERT_EQ(::symlink((root + "/victim").c_str(), (cache + "/victim").c_str()), 0);
        ASSERT_EQ(::symlink(root.c_str(), (cache + "/up").c_str()), 0);
        // Taken last, once all the files stand; whatever a test adds later it must remove before
        // TearDown.
        before = Snapshot();
    }

    void TearDown() override { EXPECT_EQ(Snapshot(), before) << "a file changed"; }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Every entry under the folder (links not followed): kind, size, time.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> out;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // isDir() follows links, so "up" needs the second test to be recorded as a link.
            // Folders are kept without a time, because adding and removing a file inside changes
            // it.
            if (info.isDir() && !info.isSymLink()) {
                out[info.filePath().toStdString()] = "folder";
                continue;
            }
            // Size and time would be those of the link's target, so a link is recorded by its
            // target path with zeros.
            out[info.filePath().toStdString()] =
                (info.isSymLink() ? "link " + info.symLinkTarget().toStdString() : std::string("file")) + " " +
                std::to_string(info.isSymLink() ? 0 : info.size()) + " " +
                std::to_string(info.isSymLink() ? 0 : info.lastModified().toMSecsSinceEpoch());
        }
        return out;
    }

    std::map<std::string, std::string> before;

    // The old layers go first, so that the run makes new ones at w x h.
    void Fresh(const std::string& text, int w = 100, int h = 80)
    {
        layers.DeletePXBitmaps();
        layers.BackgroundWidth = w;
        layers.BackgroundHeight = h;
        script.SetDisplayWidth(w);
        script.SetDisplayHeight(h);
        Run(text, true);
    }
};

TEST_F(HostileScriptTest, OversizedBackgroundsTakeTheFatalPathAndAreNotKept)
{
    std::vector<std::string> texts;
    bool windowStays = true;  // the host's forms application refuses the unload
    // The return value decides how the run goes on: false keeps the window and the script
    // continues, true halts it. windowStays is captured by reference, so changing it later changes
    // the answer.
    script.Calls().Fatal = [&](const std::string&, const std::string& text) {
        texts.push_back(text);
        return !windowStays;
    };
    struct Case {
        const char* line;
        int scaleStep;
        bool fatal;
    };
    // Steps 1, 2 and 4 scale by 0.8, 1 and 1.6. Both the design size and the scaled layer are
    // limited: 10000 x 10000 at 0.8 is 8000 x 8000, too many pixels, while 10001 fails on its
    // design width even at 0.8.
    const Case cases[] = {
        {"/BACKGROUND (HEIGHT 2000000000)", 2, true},
        {"/BACKGROUND (WIDTH 2000000000 HEIGHT 2000000000)", 4, true},
        {"/BACKGROUND (WIDTH 10001)", 1, true},
        {"/BACKGROUND (WIDTH 10000 HEIGHT 10000)", 1, true},   // 64 million pixels
        {"/BACKGROUND (WIDTH 10000)", 4, false},                // 16000 x 960
        {"/BACKGROUND (HEIGHT 10000 WIDTH 800)", 2, false},
        {"/BACKGROUND (WIDTH 11000)", 1, true},                 // 8800 wide, but the design is too large
    };
    for (const Case& c : cases) {
        texts.clear();
        script.SetSizeStep(c.scaleStep);
        // An accepted case may leave another design size, so each starts from 800 x 600. A side
        // the line does not name comes from here: 600 x 1.6 gives the 960 above.
        script.SetDesignWidth(800);
        script.SetDesignHeight(600);
        Fresh(std::string(c.line) + "\r/BOX (1 1 5 5 FILL 100 0 0)\r/TEXT (1 1 LJ x)");
        EXPECT_EQ(texts.size(), c.fatal ? 1u : 0u) << c.line;
        EXPECT_EQ(layers.background.Exists(), !c.fatal) << c.line;
        if (c.fatal) {
            EXPECT_EQ(texts[0], kFatalBackgroundText);
            EXPECT_EQ(script.DesignWidth(), 800) << c.line;
            EXPECT_EQ(script.DesignHeight(), 600) << c.line;
            EXPECT_FALSE(script.Halted());  // the run went on without layers
        } else {
            // Widened before multiplying, so the product cannot overflow an int.
            EXPECT_LE(static_cast<std::int64_t>(layers.BackgroundWidth) * layers.BackgroundHeight, kMaxLayerPixels);
            EXPECT_EQ(Px(3, 3), Red) << c.line;
        }
    }
    // When the window does go, the rest of the script is not run.
    windowStays = false;
    script.SetSizeStep(2);
    Fresh("/BACKGROUND (HEIGHT 2000000000)\r/FONT (SIZE 30)");
    EXPECT_TRUE(script.Halted());
    // Still 12, so the /FONT line after the halt was not run.
    EXPECT_EQ(state.FontSize, 12);
}

TEST_F(HostileScriptTest, GradientsAndShapesTwoBillionPixelsTallPaintTheLayerOnly)
{
    // From -2000000000 to 2000000000 is a span of 4000000000, more than a signed 32-bit integer
    // holds, though each end fits.
    Fresh("/BOX (0 -1000000000 50 1000000000 BLEND 0 0 0 FILL 100 100 100)\r"
          "/BOX (60 -2000000000 70 2000000000 BLEND 100 0 0 FILL 0 0 100)\r"
          "/OVAL (-2000000000 -2000000000 2000000000 2000000000 FILL 0 100 0 NOBLEND)\r"
          "/LINE (-2000000000 -2000000000 2000000000 2000000000 PENWIDTH 3)\r"
          "/POLYGON (-2000000000 5 2000000000 5 2000000000 2000000000 1 2000000000)\r"
          "/FONT (FACE MORVEX2 SIZE 2000000000)\r/TEXT (10 10 LJ hello)\r"
          "/IMAGE (0 0 X.PNG SIZE 100000)");
    EXPECT_TRUE(layers.background.Exists());
    EXPECT_EQ(layers.background.image.size(), QSize(100, 80));
}

TEST_F(HostileScriptTest, PicturesComeFromTheCacheFolderOnly)
{
    Fresh("/IMAGE (0 0 ../X.PNG)\r/IMAGE (0 0 ..\\X.PNG)\r/IMAGE (0 0 LINK.PNG)\r"
          "/IMAGE (0 0 UP/X.PNG)\r/IMAGE (0 0 \"" + root + "/x.png\")\r/IMAGE (0 0 ..)\r/IMAGE (0 0 .)");
    EXPECT_EQ(CountNotWhite(0, 0, 99, 79), 0);
    // A picture inside the cache folder still works.
    QFile::copy(QString::fromStdString(root + "/x.png"), QString::fromStdString(cache + "/in.png"));
    // The upper-case name finds in.png, so LINK.PNG above was not refused for its case. The 4 x 4
    // picture gives 16 pixels.
    Fresh("/IMAGE (0 0 IN.PNG)");
    EXPECT_EQ(CountNotWhite(0, 0, 99, 79), 16);
    // Removed again, or the comparison in TearDown would fail.
    QFile::remove(QString::fromStdString(cache + "/in.png"));
}

TEST_F(HostileScriptTest, PurgeNeverDeletesTheFormLinksOrAnythingOutside)
{
    // The stamp is later than any file's time here, so age spares nothing and only the rules on
    // names can keep a file.
    Fresh("/PURGE (form.txt 999999999999 FORM.TXT 999999999999 ../victim 999999999999 "
          "..\\victim 999999999999 victim 999999999999 link.png 999999999999 up 999999999999 "
          ".. 999999999999 . 999999999999 up/victim 999999999999 " + root + "/victim 999999999999)");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(cache + "/form.txt")));
}

TEST_F(HostileScriptTest, ManyVerticesAndLongLinesAreBounded)
{
    std::string poly = "/POLYGON (";
    // The points stay within 1 to 90 across and 1 to 70 down, inside the 100 x 80 layer, so only
    // their number is unusual.
    for (int i = 1; i <= 5000; ++i) poly += std::to_string(i % 90 + 1) + " " + std::to_string(i % 70 + 1) + " ";
    poly += "FILL 100 0 0)";
    std::string longLine = "/TEXT (1 1 LJ " + std::string(200000, 'x') + ")";
    Fresh(poly + "\r" + longLine);
    EXPECT_TRUE(layers.background.Exists());
}
