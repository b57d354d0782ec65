// Registration of the ten font files from the program folder, their release,
// the copy of the shipped files into the program folder and the copy of the
// mvfonts folder into the user's font folder.

#include "shell/Fonts.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kFamilies[10] = {"morvex1", "morvex2", "morvex3", "morvex4", "mvline1",
                                   "mvline2", "mvline3", "mvline4", "Morvex Printer",
                                   "Morvex Large"};

bool HasFamily(const char* family)
{
    return QFontDatabase::families().contains(QString(family));
}

std::string Read(const std::string& path) { return mvtest::ReadFileBytes(path); }

// Points $MORVEX_FONT_SOURCE_DIR somewhere for the life of the object.
struct FontSourceDir {
    explicit FontSourceDir(const std::string& dir) { setenv("MORVEX_FONT_SOURCE_DIR", dir.c_str(), 1); }
    ~FontSourceDir() { unsetenv("MORVEX_FONT_SOURCE_DIR"); }
};

struct ErrorWindowRecord : mv::RecordingDesktop {
    void ErrorWindow(const std::string&, const std::string& m, const std::string& line) override
    {
        ++shown;
        message = m;
        numberLine = line;
    }
    int shown = 0;
    std::string message, numberLine;
};

void RecordErrorWindow(mvtest::TestApp& app, ErrorWindowRecord& rec)
{
    app->platform.SetDesktop(&rec);
}

TEST(FontRegistration, AllTenAreRegisteredForTheProcessAndReleasedInOrder)
{
    mvtest::TestApp app(10);
    app->shell.Files().MakeProgramFolders();
    ASSERT_EQ(mv::InstallProgramFonts(app.home()), 0);
    ErrorWindowRecord rec;
    RecordErrorWindow(app, rec);

    ASSERT_TRUE(mv::RegisterTerminalFontsAtStartUp(app->shell));
    EXPECT_EQ(rec.shown, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
        EXPECT_TRUE(HasFamily(kFamilies[i])) << kFamilies[i];
    }

    mv::ReleaseFonts(app.home());
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
        EXPECT_FALSE(HasFamily(kFamilies[i])) << kFamilies[i];
    }
    // A second release finds nothing to remove.
    mv::ReleaseFonts(app.home());
}

TEST(FontRegistration, TheFirstUnusableFileStopsRegistrationAndReports5998)
{
    struct Case {
        const char* what;
        int index;                      // the file spoiled
        void (*spoil)(const std::string& path);
    };
    const Case cases[] = {
        {"missing", 2, [](const std::string& p) { QFile::remove(QString::fromStdString(p)); }},
        {"empty", 5, [](const std::string& p) { mvtest::WriteFileBytes(p, ""); }},
        {"not a font", 8,
         [](const std::string& p) {
             // Its length taken from the literal, whose NUL bytes belong to it.
             static constexpr char bytes[] = "MZ\0\0not a font";
             mvtest::WriteFileBytes(p, std::string(bytes, sizeof bytes - 1));
         }},
        {"a folder", 9,
         [](const std::string& p) {
             QFile::remove(QString::fromStdString(p));
             QDir().mkpath(QString::fromStdString(p));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvtest::TestApp app(10);
        app->shell.Files().MakeProgramFolders();
        ASSERT_EQ(mv::InstallProgramFonts(app.home()), 0);
        c.spoil(mv::TerminalFontPath(app.home(), c.index));
        ErrorWindowRecord rec;
        RecordErrorWindow(app, rec);

        EXPECT_FALSE(mv::RegisterTerminalFontsAtStartUp(app->shell));
        EXPECT_EQ(rec.shown, 1);
        EXPECT_EQ(rec.message.rfind("Morvex fonts are not installed.", 0), 0u) << rec.message;
        EXPECT_EQ(rec.numberLine, "");
        // The files before it stay registered; it and the later ones are not tried.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i)), i < c.index)
                << "file " << i;

        mv::ReleaseFonts(app.home());
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i)));
    }
}

TEST(FontRegistration, RegistrationReturnsTheIndexOfTheFailingFile)
{
    QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    EXPECT_EQ(mv::RegisterTerminalFonts(home), 0);  // no fonts folder at all
    ASSERT_EQ(mv::InstallProgramFonts(home), 0);
    QFile::remove(QString::fromStdString(mv::TerminalFontPath(home, 7)));
    EXPECT_EQ(mv::RegisterTerminalFonts(home), 7);
    EXPECT_TRUE(HasFamily("mvline3"));
    EXPECT_FALSE(HasFamily("mvline4"));
    mv::ReleaseFonts(home);
    EXPECT_FALSE(HasFamily("mvline3"));
}

TEST(InstallProgramFonts, CopiesOnlyMissingFilesFromTheFirstSourceThatHasThem)
{
    QTemporaryDir source, dir;
    const std::string home = dir.path().toStdString();
    // The source folder of the environment holds only one of the ten.
    mvtest::WriteFileBytes(source.path().toStdString() + "/mvtel___.fon", "from the environment");
    // A file already in the program folder is left as it is; an empty one
    // (a copy a crash cut short) is no font and is copied afresh.
    QDir().mkpath(dir.path() + "/fonts");
    mvtest::WriteFileBytes(home + "/fonts/morvex1_.fon", "kept");
    mvtest::WriteFileBytes(home + "/fonts/mvline1_.fon", "");

    {
        FontSourceDir env(source.path().toStdString());
        EXPECT_EQ(mv::InstallProgramFonts(home), 0);
    }
    EXPECT_EQ(Read(home + "/fonts/mvtel___.fon"), "from the environment");
    EXPECT_EQ(Read(home + "/fonts/morvex1_.fon"), "kept");
    EXPECT_EQ(Read(home + "/fonts/mvline2_.fon"), Read(MORVEX_BUILD_DIR "/fonts/mvline2_.fon"));
    EXPECT_EQ(Read(home + "/fonts/mvline1_.fon"), Read(MORVEX_BUILD_DIR "/fonts/mvline1_.fon"));
    EXPECT_EQ(QFile::permissions(QString::fromStdString(home + "/fonts/mvline2_.fon")) & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(QFile::exists(dir.path() + "/fonts/mvline2_.fon.part"));

    // Nothing missing: nothing copied, nothing changed.
    QFile::remove(QString::fromStdString(home + "/fonts/mvtel___.fon"));
    EXPECT_EQ(mv::InstallProgramFonts(home), 0);
    EXPECT_EQ(Read(home + "/fonts/mvtel___.fon"), Read(MORVEX_BUILD_DIR "/fonts/mvtel___.fon"));
    EXPECT_EQ(Read(home + "/fonts/morvex1_.fon"), "kept");
}

TEST(RegMVFonts, CopiesFilesTheUserFontFolderLacks)
{
    QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    const std::string user = home + "/user/fonts";  // does not exist yet
    QDir().mkpath(dir.path() + "/mvfonts/sub");
    mvtest::WriteFileBytes(home + "/mvfonts/mvtep___.ttf", "printer");
    mvtest::WriteFileBytes(home + "/mvfonts/.hidden.fon", "hidden");
    mvtest::WriteFileBytes(home + "/mvfonts/present.fon", "new");
    mvtest::WriteFileBytes(home + "/mvfonts/sub/inner.fon", "inner");

    mv::RegMVFonts(home, user);
    EXPECT_EQ(Read(user + "/mvtep___.ttf"), "printer");
    EXPECT_EQ(Read(user + "/.hidden.fon"), "hidden");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + "/sub")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + "/inner.fon")));

    // A file already there is not copied again; one removed meanwhile is.
    mvtest::WriteFileBytes(user + "/present.fon", "old");
    QFile::remove(QString::fromStdString(user + "/mvtep___.ttf"));
    mv::RegMVFonts(home, user);
    EXPECT_EQ(Read(user + "/present.fon"), "old");
    EXPECT_EQ(Read(user + "/mvtep___.ttf"), "printer");
}

TEST(RegMVFonts, WithoutAnMvfontsFolderNothingHappens)
{
    QTemporaryDir dir;
    const std::string user = dir.path().toStdString() + "/user/fonts";
    mv::RegMVFonts(dir.path().toStdString(), user);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user)));
    // An unwritable target is passed over silently.
    QDir().mkpath(dir.path() + "/mvfonts");
    mvtest::WriteFileBytes(dir.path().toStdString() + "/mvfonts/a.fon", "a");
    mv::RegMVFonts(dir.path().toStdString(), "/proc/no-such-folder/fonts");
}

TEST(RegMVFonts, DefaultsToTheUsersDataFolder)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/morvex-data-test", 1);
    EXPECT_EQ(mv::UserFontFolder(), "/tmp/morvex-data-test/fonts");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    EXPECT_EQ(mv::UserFontFolder(), std::string(home ? home : ".") + "/.local/share/fonts");
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

} // namespace
