// Pictures of the connection and preferences dialogs as the real program
// shows them on an X server, kept in the build folder for review.
#include "support/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using mvtest::ProgramPath;

TEST(DialogScreens, BothDialogsOpenFromTheMenusAndAreCaptured)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    const QString out = QString(MORVEX_BUILD_DIR) + "/test-artefacts/dialogs";
    QDir(out).removeRecursively();

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {QString(MORVEX_TEST_DATA) + "/dialogs/screens.sh", program, out});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the picture script did not end";
    const QString log = QString::fromLocal8Bit(p.readAll());
    if (p.exitCode() == 77) GTEST_SKIP() << "no X server tools: " << log.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << log.toStdString();

    for (const char* name : {"connection-settings.png", "terminal-preferences.png"}) {
        const QImage picture(out + "/" + name);
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_GT(picture.width(), 0) << name;
    }
}

} // namespace
