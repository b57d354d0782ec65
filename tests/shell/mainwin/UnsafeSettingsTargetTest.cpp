// A settings pointer that names something other than a regular file: the
// load neither hangs nor reads without end, reports the error, and leaves
// the target as it was.
#include "comm/CommTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// The pointer file as the program writes it, naming target.
void PointTo(mv::App& a, const std::string& target)
{
    a.shell.Files().MakeProgramFolders();
    a.settings.SetSettingsFileName(target);
    ASSERT_EQ(a.settings.MakeDefaultFile(), 0);
}

struct Target {
    const char* what;
    // Makes the target under folder; returns its path.
    std::string (*make)(const std::string& folder);
};

std::string Fifo(const std::string& folder)
{
    const std::string p = folder + "/fifo.mvd";
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p;
}
std::string LinkToEndless(const std::string& folder)
{
    const std::string p = folder + "/endless.mvd";
    fs::create_symlink("/dev/zero", p);
    return p;
}
std::string Device(const std::string&) { return "/dev/zero"; }

TEST(UnsafeSettingsTarget, LoadReportsTheErrorAndLeavesTheTargetAlone)
{
    for (Target t : {Target{"device", Device}, Target{"fifo", Fifo}, Target{"link to an endless file", LinkToEndless}}) {
        TestApp app(60);
        mv::App& a = *app;
        a.comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
        const std::string target = t.make(app.home());
        PointTo(a, target);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0) << t.what;

        const auto start = std::chrono::steady_clock::now();
        a.shell.Form_Load();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << t.what;

        EXPECT_EQ(a.shell.LoadCount(), 1) << t.what;
        ASSERT_FALSE(a.platform.errorWindows.empty()) << t.what;
        const auto& shown = a.platform.errorWindows.front();
        EXPECT_EQ(shown.message, "Cannot access path or file.") << t.what;
        EXPECT_EQ(shown.line, "[  75:   CreateSettingsFile,  " + target + " ]") << t.what;

        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0) << t.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << t.what << ": not replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << t.what;
        if (fs::is_symlink(target)) {
            EXPECT_EQ(fs::read_symlink(target), "/dev/zero");
        }
        for (const auto& entry : fs::directory_iterator(app.home()))
            EXPECT_NE(entry.path().filename().string().rfind("." + fs::path(target).filename().string() + ".new", 0), 0u)
                << t.what << ": " << entry.path();
    }
}

TEST(UnsafeSettingsTarget, APointerToSomeOtherFileLeavesThatFileAlone)
{
    TestApp app(60);
    mv::App& a = *app;
    a.comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
    const std::string notes = app.home() + "/notes.txt";
    const std::string text = "Shopping\nmilk, bread\nBaud Rate = not a setting\n";
    WriteFileBytes(notes, text);
    PointTo(a, notes);

    a.shell.Form_Load();
    EXPECT_EQ(a.shell.LoadCount(), 1);
    ASSERT_EQ(a.platform.errorWindows.size(), 1u);
    EXPECT_EQ(a.platform.errorWindows[0].message, "Cannot access path or file.");
    EXPECT_EQ(a.platform.errorWindows[0].line, "[  75:   CreateSettingsFile,  " + notes + " ]");
    a.settings.UpdateNewSetting("NewCommConfig", 0);
    a.settings.SaveFile_Click();
    EXPECT_EQ(ReadFileBytes(notes), text);
}

TEST(UnsafeSettingsTarget, FilesOtherThanRegularOnesAreNeitherReadNorWritten)
{
    TestApp app(60);
    mv::Settings& s = app->settings;
    app->shell.Files().MakeProgramFolders();
    const std::string fifo = Fifo(app.home());
    s.SetSettingsFileName(fifo);
    // Neither of these may wait for a writer at the other end.
    EXPECT_EQ(s.ReadSettingsFile(fifo), 0);
    EXPECT_EQ(s.CreateSettingsFile(fifo), 75);
    s.UpdateNewSetting("", 9);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(s.CreateSettingsFile(app.home() + "/config"), 75) << "a folder";

    // A regular file, and a missing one, are written as before.
    EXPECT_EQ(s.CreateSettingsFile(app.home() + "/new.mvd"), 0);
    EXPECT_EQ(s.CreateSettingsFile(app.home() + "/new.mvd"), 0);
    EXPECT_TRUE(fs::is_regular_file(app.home() + "/new.mvd"));
}

TEST(UnsafeSettingsTarget, PointerIsReadByItsNameFieldOnly)
{
    TestApp app(60);
    mv::App& a = *app;
    a.shell.Files().MakeProgramFolders();
    const std::string pointer = a.settings.PointerFilePath();
    const std::string fallback = a.settings.DefaultSettingsFilePath();

    // A pointer file that is a FIFO or a link to an endless device gives the
    // default file and is left as it is.
    ASSERT_EQ(::mkfifo(pointer.c_str(), 0600), 0);
    EXPECT_EQ(a.settings.GetDefaultFile(), fallback);
    EXPECT_TRUE(fs::is_fifo(pointer));
    EXPECT_EQ(a.settings.UpdateDefaultFile(fallback), 75);
    fs::remove(pointer);
    fs::create_symlink("/dev/zero", pointer);
    EXPECT_EQ(a.settings.GetDefaultFile(), fallback);
    EXPECT_EQ(a.settings.UpdateDefaultFile(fallback), 75);
    EXPECT_EQ(fs::read_symlink(pointer), "/dev/zero");
    fs::remove(pointer);

    // A pointer file followed by a large tail: the name field is read and
    // written in place, the tail stays as it was.
    a.settings.SetSettingsFileName(a.shell.Files().ProgramPath("config/first.mvd"));
    ASSERT_EQ(a.settings.MakeDefaultFile(), 0);
    std::string bytes = ReadFileBytes(pointer);
    const std::string tail(4 << 20, 'T');
    WriteFileBytes(pointer, bytes + tail);
    EXPECT_EQ(a.settings.GetDefaultFile(), a.shell.Files().ProgramPath("config/first.mvd"));
    ASSERT_EQ(a.settings.UpdateDefaultFile(a.shell.Files().ProgramPath("config/b.mvd")), 0);
    EXPECT_EQ(a.settings.GetDefaultFile(), a.shell.Files().ProgramPath("config/b.mvd"));
    const std::string updated = ReadFileBytes(pointer);
    ASSERT_EQ(updated.size(), bytes.size() + tail.size());
    EXPECT_EQ(updated.substr(0, 427), bytes.substr(0, 427));
    EXPECT_EQ(updated.substr(427, 60), "config/b.mvd" + std::string(48, ' '));
    EXPECT_EQ(updated.substr(487), tail.substr(487 - bytes.size()));
}

// A pointer file whose name is no usable settings path (random bytes,
// control or broken bytes, no file name, a folder) counts as none: the good
// default settings file beside it is read and written back, the pointer is
// made anew naming it, and no file is made under the damaged name. A name
// of printable UTF-8 is used as before.
TEST(UnsafeSettingsTarget, ADamagedPointerGivesTheDefaultFileAndMakesNothingElse)
{
    std::mt19937 random(54);
    std::string noise(600, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    const struct {
        const char* what;
        std::string name;  // the name field ("" for the noise file)
        bool usable;
    } cases[] = {
        {"600 random bytes", "", false},
        {"a tab", "config/a\tb.mvd", false},
        {"an escape sequence", "config/\x1b[31mred.mvd", false},
        {"bytes that are no UTF-8", "config/\xe9t\xe9.mvd", false},
        {"a C1 control character", "config/\xc2\x9bx.mvd", false},
        {"no file name", "config/", false},
        {"the root folder", "/", false},
        {"a parent folder", "config/..", false},
        {"a folder", "cache", false},
        {"printable UTF-8", "config/\xc3\xa9t\xc3\xa9.mvd", true},
    };
    auto listing = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app(60);
        mv::App& a = *app;
        a.comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
        const std::string fallback = a.settings.DefaultSettingsFilePath();
        mv::RawComm(a.comm).connection.BaudRate = "1200";
        PointTo(a, fallback);
        ASSERT_EQ(a.settings.CreateSettingsFile(fallback), 0);
        const std::string header = ReadFileBytes(a.settings.PointerFilePath()).substr(0, 427);
        WriteFileBytes(a.settings.PointerFilePath(), c.name.empty() ? noise : header + c.name + "\r\n");
        const auto home = listing(app.home());
        const auto config = listing(app.home() + "/config");

        a.shell.Form_Load();
        EXPECT_TRUE(a.platform.errorWindows.empty());
        if (c.usable) {
            const std::string named = app.home() + "/" + c.name;
            EXPECT_EQ(a.settings.SettingsFileName(), named);
            EXPECT_TRUE(fs::is_regular_file(named));
            continue;
        }
        EXPECT_EQ(a.settings.SettingsFileName(), fallback);
        EXPECT_EQ(a.comm.connection().BaudRate, "1200") << "the settings of the default file";
        EXPECT_EQ(listing(app.home()), home);
        EXPECT_EQ(listing(app.home() + "/config"), config);
        EXPECT_EQ(a.settings.GetDefaultFile(), fallback);
        EXPECT_EQ(ReadFileBytes(a.settings.PointerFilePath()).substr(427, 18), "config/default.mvd");
    }
}

} // namespace
} // namespace mvtest
