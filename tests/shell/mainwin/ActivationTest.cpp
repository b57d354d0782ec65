// The main window's activation and the desktop's file type for scripts.
#include "keyboard/FunctionKeysTestAccess.h"
#include "support/TestApp.h"
#include "edit/EditTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "shell/ShellTestAccess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// Sets an environment variable for the test's life, then puts it back.
class ScopedEnv {
public:
    // Keeps only the pointer to the name, so the name must outlive the object, as a string literal
    // does. The value is copied into the environment.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // A null result leaves old_ empty, meaning the variable was not set at all.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was set to an empty string still has a value in old_ and is put back as
        // empty; one that was absent is removed.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Each pass starts from a fresh app and presets the state activation has to change, so a value
// left over from loading cannot satisfy the checks.
TEST(MainWindowActivation, HidesTheSplashRepaintsAndAdaptsToAScriptConnection)
{
    for (bool script : {false, true}) {
        TestApp app(60);
        app->shell.Files().MakeProgramFolders();
        app->shell.Form_Load();
        app->shell.ShowSplash(true);
        RawShell(app->shell).ScriptAutoConnect = script;
        mv::RawEdit(app->edit).IgnoreNextClick = true;
        mv::RawFunctionKeys(app->fkeys).FuncKeyEnabled[0][8] = true;
        RawRendering(app->render).FontButton.Caption = "1";  // whatever the button showed
        // Taken just before activation, so that copies made while loading do not count as the
        // repaint.
        const int copies = app->render.WindowCopies();

        app->shell.Form_Activate();
        mvtest::SettleRepaint(*app);

        EXPECT_FALSE(app->shell.SplashVisible());
        EXPECT_FALSE(app->edit.IgnoreNextClick());
        EXPECT_GT(app->render.WindowCopies(), copies) << "the whole screen repainted";
        EXPECT_EQ(app->shell.FontButtonEnabled(), !script);
        // Without a script the button must have a caption; with one, the caption "1" set above
        // must have been cleared.
        EXPECT_EQ(app->render.FontButton().Caption.empty(), script);
        EXPECT_EQ(app->fkeys.FuncKeyEnabled()[0][8], !script) << "F9 of the system keys";
        EXPECT_EQ(app->fkeys.CurFuncPath(), script ? 5 : 0) << "user keys after a script connection";
    }
}

// Two layers of escaping meet here. Quoting puts a backslash before a dollar sign, a double quote
// or a backslash, and the entry's string format then doubles each backslash. So a dollar sign
// gains two backslashes in front, and a single backslash becomes four. A percent sign is doubled
// without needing quotes. A path with a line break, like an empty path, gives an empty result.
TEST(FileAssociation, ExecArgumentSurvivesAwkwardPaths)
{
    struct Case {
        std::string path, exec;
    } cases[] = {
        {"/usr/bin/morvex", "/usr/bin/morvex"},
        {"/opt/my apps/morvex", "\"/opt/my apps/morvex\""},
        {"/opt/100%/morvex", "/opt/100%%/morvex"},
        {"/opt/a$b/mor\"vex", "\"/opt/a\\\\$b/mor\\\\\"vex\""},
        {"/opt/back\\slash/morvex", "\"/opt/back\\\\\\\\slash/morvex\""},
        {"/opt/line\nbreak/morvex", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mv::Shell::DesktopExecArgument(c.path), c.exec) << c.path;
}

TEST(FileAssociation, DesktopEntryIsValid)
{
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    // The validator is an outside tool, so a machine without it skips the test and does not fail
    // it.
    if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir dir;
    for (const char* program : {"/usr/bin/morvex", "/opt/my apps/morvex", "/opt/100% \"odd\" $x\\y/morvex"}) {
        const std::string path = dir.path().toStdString() + "/morvex.desktop";
        WriteFileBytes(path, mv::Shell::DesktopEntryText(program));
        QProcess p;
        // Complaints on either output channel end up in the one stream read below.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(validate, {QString::fromStdString(path)});
        ASSERT_TRUE(p.waitForFinished(30000));
        // The streamed readAll runs only if this check fails. On a zero exit the output is still
        // unread, so the next check catches a warning that did not change the exit code.
        EXPECT_EQ(p.exitCode(), 0) << program << ": " << p.readAll().toStdString();
        EXPECT_TRUE(p.readAll().isEmpty()) << program;
    }
}

TEST(FileAssociation, ActivationRegistersTheScriptTypeOnce)
{
    QTemporaryDir home;
    const std::string homePath = home.path().toStdString();
    const std::string dataHome = homePath + "/data";
    // Declared after the folder and before the app: destruction runs in reverse, so the variable
    // stays redirected until the app is gone, and the folder is removed last.
    ScopedEnv xdg("XDG_DATA_HOME", dataHome);

    TestApp app(60);
    app->shell.Files().MakeProgramFolders();
    app->shell.Form_Load();
    app->shell.EnableFileAssociation();
    // The blank in the path makes the quotes in the expected Exec line necessary.
    app->shell.SetProgramExecutable("/opt/my apps/morvex");
    app->shell.Form_Activate();

    // The files are written once the event loop turns, after the window is up.
    const std::string entry = dataHome + "/applications/morvex.desktop";
    const std::string mime = dataHome + "/mime/packages/morvex.xml";
    // Turns the event loop until both files exist, for at most five seconds; without that the
    // delayed write would not happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(entry) && fs::exists(mime); }, 5000));
    EXPECT_NE(ReadFileBytes(entry).find("Exec=\"/opt/my apps/morvex\" %f\n"), std::string::npos);
    EXPECT_NE(ReadFileBytes(mime).find("<glob pattern=\"*.mvt\"/>"), std::string::npos);

    // Unchanged: nothing is written again.
    const auto stamp = fs::last_write_time(entry);
    // The result follows the number of files that had to be written: 0 here, 1 below when only the
    // program's path changes, and 2 in a fresh data folder, as the link test expects.
    EXPECT_EQ(mv::Shell::RegisterFileAssociation(dataHome, "/opt/my apps/morvex"), 0);
    app->shell.Form_Activate();
    // Gives a delayed write from the second activation time to happen before the time stamps are
    // compared.
    QTest::qWait(50);
    EXPECT_EQ(fs::last_write_time(entry), stamp);
    // A moved program is registered anew.
    EXPECT_EQ(mv::Shell::RegisterFileAssociation(dataHome, "/usr/bin/morvex"), 1);

    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    const QString updater = QStandardPaths::findExecutable("update-mime-database");
    // The registration itself has been checked by now; what follows asks the desktop's own tools
    // whether they recognise a script.
    if (xdgMime.isEmpty() || updater.isEmpty()) GTEST_SKIP() << "xdg-mime or update-mime-database is not installed";
    const std::string script = homePath + "/logon.mvt";
    WriteFileBytes(script, "ADDR host:23\r\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The home folder is redirected along with the data folder, so the query does not pick up
    // settings from the real user's home.
    env.insert("HOME", QString::fromStdString(homePath));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
    p.setProcessEnvironment(env);
    // The database updater runs on its own: the type is known once it is done.
    std::string type;
    // Up to 100 queries with 100 ms between them, so the pauses add up to at most 9.9 seconds. The
    // loop ends early once the type is right, and the check after it reports the last answer.
    for (int tries = 0; tries < 100 && type != "application/x-morvex"; ++tries) {
        if (tries > 0) QTest::qWait(100);
        p.start(xdgMime, {"query", "filetype", QString::fromStdString(script)});
        ASSERT_TRUE(p.waitForFinished(30000));
        type = p.readAllStandardOutput().trimmed().toStdString();
    }
    EXPECT_EQ(type, "application/x-morvex");
}

// A link left at the name of the desktop entry's or MIME package's temporary
// file is not written through: the file it names stays as it was.
TEST(FileAssociation, ALinkAtTheTemporaryFilesNameIsNotWrittenThrough)
{
    QTemporaryDir home;
    const std::string dataHome = home.path().toStdString() + "/data";
    const std::string outside = home.path().toStdString() + "/users-file";
    WriteFileBytes(outside, "mine\n");
    // Permissions are compared as well as contents, since a write through the link could change
    // either.
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms before = fs::status(outside).permissions();
    // The temporary name ends in the process id. Registration runs in this same process, so the
    // links stand exactly where it would create its files; a change to that naming must be made
    // here too.
    const std::string tail = ".tmp" + std::to_string(::getpid());
    for (const char* file : {"/applications/morvex.desktop", "/mime/packages/morvex.xml"}) {
        fs::create_directories(fs::path(dataHome + file).parent_path());
        fs::create_symlink(outside, dataHome + file + tail);
    }
    // Both files count as written, so the links in the way must not make registration give up.
    EXPECT_EQ(mv::Shell::RegisterFileAssociation(dataHome, "/usr/bin/morvex"), 2);
    EXPECT_EQ(ReadFileBytes(outside), "mine\n");
    EXPECT_EQ(fs::status(outside).permissions(), before);
    EXPECT_NE(ReadFileBytes(dataHome + "/applications/morvex.desktop").find("Exec=/usr/bin/morvex %f\n"),
              std::string::npos);
    // symlink_status looks at the link itself and does not follow it, so a leftover link is found
    // whatever has become of its target.
    for (const char* file : {"/applications/morvex.desktop", "/mime/packages/morvex.xml"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dataHome + file + tail))) << file;
}

} // namespace
} // namespace mvtest
