// A sample form with every object kind, drawn whole at two scales with its
// initial values and with host command lines applied, compared pixel for
// pixel with pictures kept in tests/data/forms/objects (MORVEX_UPDATE_GOLDEN=1
// rewrites them). The tool morvex-formshot must write the same.
#include "support/Golden.h"
#include "ObjectsFixture.h"
#include "forms/FormShot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace mv::forms;

namespace {

std::string DataPath(const std::string& name)
{
    return std::string(MORVEX_TEST_DATA) + "/forms/objects/" + name;
}

::testing::AssertionResult MatchesGolden(const QImage& got, const std::string& name)
{
    return mvtest::MatchesGoldenFile(got, DataPath(name + ".png"), name);
}

} // namespace

class ObjectsGoldenTest : public picturetest::PictureTest {
protected:
    QImage Draw(double scale, bool values)
    {
        QImage out;
        std::string error;
        EXPECT_TRUE(DrawFormPicture(DataPath("all_objects.txt"), SizeStepOfScale(scale), MORVEX_TEST_DATA, out,
                                    error, values ? DataPath("all_objects_values.txt") : std::string()))
            << error;
        return out;
    }
};

TEST_F(ObjectsGoldenTest, EveryKindWithInitialValues)
{
    EXPECT_TRUE(MatchesGolden(Draw(1.0, false), "all_objects_scale1"));
    EXPECT_TRUE(MatchesGolden(Draw(1.25, false), "all_objects_scale125"));
}

TEST_F(ObjectsGoldenTest, HostLinesChangeTheValues)
{
    const QImage initial = Draw(1.0, false);
    const QImage changed = Draw(1.0, true);
    EXPECT_NE(initial, changed);
    EXPECT_TRUE(MatchesGolden(changed, "all_objects_values_scale1"));
    EXPECT_TRUE(MatchesGolden(Draw(1.6, true), "all_objects_values_scale16"));
}

TEST_F(ObjectsGoldenTest, TheToolTakesValues)
{
    const QString tool = QStringLiteral(MORVEX_BUILD_DIR "/morvex-formshot");
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << "morvex-formshot is not built";
    QTemporaryDir outDir;
    ASSERT_TRUE(outDir.isValid());
    const QString out = outDir.filePath("values.png");
    QProcess p;
    p.start(tool, {"--values", QString::fromStdString(DataPath("all_objects_values.txt")),
                   QString::fromStdString(DataPath("all_objects.txt")), out});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(MatchesGolden(QImage(out), "all_objects_values_scale1"));
    // A values file that cannot be read is an error.
    QProcess q;
    q.start(tool, {"--values", outDir.filePath("missing.txt"), QString::fromStdString(DataPath("all_objects.txt")),
                   outDir.filePath("x.png")});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_NE(q.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(outDir.filePath("x.png")));
}
