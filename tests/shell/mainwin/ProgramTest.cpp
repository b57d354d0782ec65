// The real program, run on the offscreen platform with a script that puts
// text on the screen, resets the terminal both ways and ends the program
// through the host's forms exit sequence.
#include "support/ProgramPath.h"

#include "support/TestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

TEST(Program, ScriptRunsResetsAndEndsWithSettingsSavedAndTempFilesGone)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";

    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/programfolder";
    fs::create_directories(home);
    const std::string script = root + "/session.mvt";
    WriteFileBytes(script,
                   "ADDR localhost:9\r\n"
                   "LOCL Hello from the script\r\n"
                   "LOCL \\027E\r\n"          // hard reset
                   // A reset drops the text waiting behind it: XMIT waits
                   // until what LOCL gave is interpreted.
                   "XMIT one\r\n"
                   "LOCL Second\\027g\r\n"     // soft reset
                   "XMIT two\r\n"
                   "LOCL \\027%kE\r\n");      // the host ends the program

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVEX_HOME", QString::fromStdString(home));
    env.insert("HOME", QString::fromStdString(root));
    env.insert("XDG_DATA_HOME", QString::fromStdString(root + "/data"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::fromStdString(script)});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(60000);
    if (!finished) p.kill();
    ASSERT_TRUE(finished) << p.readAll().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    const std::string settings = ReadFileBytes(home + "/config/default.mvd");
    EXPECT_NE(settings.find("Color Index = 9"), std::string::npos);
    EXPECT_NE(settings.find("Font Index = 1"), std::string::npos);
    EXPECT_TRUE(fs::exists(home + "/config/default.mvx"));
    ASSERT_TRUE(fs::is_directory(home + "/temp"));
    EXPECT_TRUE(fs::is_empty(home + "/temp")) << "no temporary file left behind";
}

} // namespace
} // namespace mvtest
