// The project's test command (scripts/test.sh) runs its tests as many at a
// time as CTEST_PARALLEL_LEVEL says, one a core when it is not set. Run on a
// copy whose set-up and build steps do nothing, with a ctest that records
// its arguments.
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Lays out a small project tree in a temporary directory, with the real test.sh beside stub
// scripts, runs it once per case and checks which job option reached ctest. The stub ctest passes
// its arguments back through one file that all the cases share. WriteScript sets the owner's
// execute bit, without which the stub could not be run by name through PATH.
void WriteScript(const QString& path, const std::string& text)
{
    mvtest::WriteFileBytes(path.toStdString(), text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TestScript, RunsAsManyTestsAtATimeAsCtestParallelLevelSays)
{
    const QString source = QDir(QStringLiteral(MORVEX_TEST_DATA "/../..")).canonicalPath();
    const QString script = source + "/scripts/test.sh";
    ASSERT_TRUE(QFile::exists(script)) << script.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("scripts");
    QDir(dir.path()).mkpath("bin");
    ASSERT_TRUE(QFile::copy(script, dir.path() + "/scripts/test.sh"));
    WriteScript(dir.path() + "/scripts/setup.sh", "#!/bin/sh\nexit 0\n");
    WriteScript(dir.path() + "/scripts/build.sh", "#!/bin/sh\nexit 0\n");
    const QString args = dir.path() + "/ctest-args";
    // printf reuses its format for each argument, so the file holds one argument per line.
    WriteScript(dir.path() + "/bin/ctest", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + args.toStdString() + "\"\n");

    QProcess nproc;
    nproc.start("nproc", {});
    ASSERT_TRUE(nproc.waitForFinished(10000));
    // The trim drops nproc's line end: "8\n" gives the expected option "-j8".
    const std::string cores = nproc.readAll().trimmed().toStdString();
    struct Case {
        const char* level;  // nullptr: not set
        std::string jobs;
    } cases[] = {{"2", "-j2"}, {"1", "-j1"}, {nullptr, "-j" + cores}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level ? c.level : "not set");
        // Without this, a run that never reached ctest could pass on the previous case's record.
        QFile::remove(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The stub's folder comes first so that it hides an installed ctest, while the other tools
        // are still found.
        env.insert("PATH", dir.path() + "/bin:" + env.value("PATH"));
        env.remove("MORVEX_BUILD_DIR");
        // The unset case must remove the variable, as this test may itself run with it set.
        if (c.level) env.insert("CTEST_PARALLEL_LEVEL", c.level);
        else env.remove("CTEST_PARALLEL_LEVEL");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", {dir.path() + "/scripts/test.sh"});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const std::string got = mvtest::ReadFileBytes(args.toStdString());
        // The line ends on both sides make it a whole-argument match: "-j2" is not found in
        // "-j20".
        EXPECT_NE(got.find("\n" + c.jobs + "\n"), std::string::npos) << got;
    }
}

} // namespace
