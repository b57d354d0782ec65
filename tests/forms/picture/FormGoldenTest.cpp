// Whole sample forms drawn at two scales and compared pixel for pixel with
// pictures kept in tests/data/forms/picture. MORVEX_UPDATE_GOLDEN=1 rewrites
// them; a mismatch writes the picture and a difference image into the
// test's working folder. The tool morvex-formshot must write the same.
#include "support/Golden.h"
#include "PictureFixture.h"
#include "forms/FormShot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace mv::forms;
using namespace picturetest;

namespace {

std::string DataPath(const std::string& name)
{
    return std::string(MORVEX_TEST_DATA) + "/forms/picture/" + name;
}

::testing::AssertionResult MatchesGolden(const QImage& got, const std::string& name)
{
    return mvtest::MatchesGoldenFile(got, DataPath(name + ".png"), name);
}

// The badge the picture sample names: a blue disc with a white bar on
// magenta, the key colour at (1, 1).
void WriteBadge(const std::string& folder)
{
    QImage badge(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            QRgb c = qRgb(255, 0, 255);
            if (dx * dx + dy * dy <= 13 * 13) c = qRgb(0, 0, 160);
            if (y >= 7 && y <= 8 && x >= 4 && x <= 11) c = qRgb(255, 255, 255);
            badge.setPixel(x, y, c);
        }
    ASSERT_TRUE(badge.save(QString::fromStdString(folder + "/badge.bmp"), "BMP"));
}

} // namespace

class FormGoldenTest : public PictureTest {
protected:
    QTemporaryDir cache;
    void SetUp() override
    {
        PictureTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        WriteBadge(cache.path().toStdString());
    }

    QImage Draw(const std::string& form, double scale)
    {
        QImage out;
        std::string error;
        EXPECT_TRUE(DrawFormPicture(DataPath(form), SizeStepOfScale(scale), cache.path().toStdString(), out, error))
            << error;
        return out;
    }
};

TEST_F(FormGoldenTest, ShapesAndTexts)
{
    const QImage s1 = Draw("shapes.txt", 1.0);
    EXPECT_EQ(s1.size(), QSize(800, 600));
    EXPECT_TRUE(MatchesGolden(s1, "shapes_scale1"));
    const QImage s125 = Draw("shapes.txt", 1.25);
    EXPECT_EQ(s125.size(), QSize(1000, 750));
    EXPECT_TRUE(MatchesGolden(s125, "shapes_scale125"));
}

TEST_F(FormGoldenTest, PicturesOverTheGrid)
{
    const QImage s1 = Draw("picture_grid.txt", 1.0);
    EXPECT_EQ(s1.size(), QSize(904, 712));  // the parts beyond the window in whole cells
    EXPECT_TRUE(MatchesGolden(s1, "picture_grid_scale1"));
    const QImage s08 = Draw("picture_grid.txt", 0.8);
    EXPECT_TRUE(MatchesGolden(s08, "picture_grid_scale08"));
}

// Turned text keeps its picture: the glyphs of the bitmap faces upright
// along the turned baseline, the decorations turned with it, large text as
// turned outlines.
TEST_F(FormGoldenTest, TurnedTexts)
{
    EXPECT_TRUE(MatchesGolden(Draw("turned_texts.txt", 1.0), "turned_texts_scale1"));
    EXPECT_TRUE(MatchesGolden(Draw("turned_texts.txt", 1.25), "turned_texts_scale125"));
}

TEST_F(FormGoldenTest, TheToolWritesTheSamePicture)
{
    const QString tool = QStringLiteral(MORVEX_BUILD_DIR "/morvex-formshot");
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << "morvex-formshot is not built";
    QTemporaryDir outDir;
    ASSERT_TRUE(outDir.isValid());
    struct Case {
        const char* form;
        const char* scale;
        const char* golden;
    };
    for (const Case& c : {Case{"shapes.txt", "1.25", "shapes_scale125"},
                          Case{"picture_grid.txt", "0.8", "picture_grid_scale08"}}) {
        const QString out = outDir.filePath(QString::fromLatin1(c.golden) + ".png");
        QProcess p;
        p.start(tool, {"--scale", c.scale, "--cache", cache.path(), QString::fromStdString(DataPath(c.form)), out});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(MatchesGolden(QImage(out), c.golden));
    }
    // A script whose layers cannot be made writes nothing and fails.
    const QString hostile = outDir.filePath("hostile.txt");
    QFile f(hostile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("/BACKGROUND (HEIGHT 2000000000)\r\n/BOX (1 1 5 5)\r\n");
    f.close();
    QProcess p;
    p.start(tool, {hostile, outDir.filePath("hostile.png")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_NE(p.readAllStandardError().indexOf("bitmaps could not be created"), -1);
    EXPECT_FALSE(QFileInfo::exists(outDir.filePath("hostile.png")));
    // The tool draws; it deletes nothing in the folders it reads.
    const QString purging = outDir.filePath("purge.txt");
    QFile g(purging);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("/PURGE (badge.bmp 999999999999 purge.txt 999999999999)\r\n");
    g.close();
    QProcess q;
    q.start(tool, {"--cache", cache.path(), purging, outDir.filePath("purge.png")});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(q.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(cache.filePath("badge.bmp")));
    EXPECT_TRUE(QFileInfo::exists(purging));
    // Usage errors.
    for (const QStringList& args : {QStringList{}, QStringList{"--scale", "2", hostile, "x.png"}, QStringList{hostile}}) {
        QProcess u;
        u.start(tool, args);
        ASSERT_TRUE(u.waitForFinished(60000));
        EXPECT_EQ(u.exitCode(), 2);
    }
}
