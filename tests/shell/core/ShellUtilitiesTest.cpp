// Module utilities: tokens, numbered files, temporary names, the file-exists
// test, the line writer and the pause.
#include "support/FileSizeLimit.h"
#include "support/TestApp.h"
#include "shell/ShellTestAccess.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mv::Shell;
using mv::ProgramFiles;
using mv::ErrorReports;

// TakeToken returns the part before the delimiter and cuts its argument down to what follows, so
// repeated calls walk a list: "a=b=c" gives "a" and leaves "b=c". Text without the delimiter is
// taken whole and leaves nothing, which means a caller cannot tell "key" from "key=" by the
// result.
TEST(TakeToken, CutsAtTheFirstDelimiter)
{
    struct Case {
        std::string text, delim, result, rest;
    } cases[] = {
        {"key=value", "=", "key", "value"},
        {"=value", "=", "", "value"},
        {"key=", "=", "key", ""},
        {"key", "=", "key", ""},
        {"", "=", "", ""},
        {"a=b=c", "=", "a", "b=c"},
        // only one character of a longer delimiter is taken with it
        {"a<>b", "<>", "a", ">b"},
        {"Key=x", "k", "Key=x", ""},  // case-sensitive
    };
    for (const Case& c : cases) {
        // The call changes its argument, so it works on a copy and c.text stays whole for the
        // failure messages.
        std::string text = c.text;
        EXPECT_EQ(ProgramFiles::TakeToken(text, c.delim), c.result) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// The delimiter stays at the end of the token, so token and rest joined give the text again.
// "c:\dir\file" splits into "c:\" and "dir\file", and no character of a path is lost.
TEST(TakeToken, WithDelimiterKeepsIt)
{
    struct Case {
        std::string text, result, rest;
    } cases[] = {
        {"c:\\dir\\file", "c:\\", "dir\\file"},
        {"\\dir", "\\", "dir"},
        {"dir\\", "dir\\", ""},
        {"file", "file", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ProgramFiles::TakeTokenWithDelimiter(text, "\\"), c.result) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// The answer is 0 for a file that can be read, otherwise an error number that tells the causes
// apart: 53 for a missing file, 76 for a missing folder, 75 for a folder in the file's place, 70
// for a file without read permission.
TEST(FileOpenError, AnswersWhetherAFileCanBeRead)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    // The config folder has to exist here: without it missing.txt would give 76, as it does under
    // nofolder, and not 53.
    shell.Files().MakeProgramFolders();
    const std::string file = shell.Files().ProgramPath("config/x.txt");
    mvtest::WriteFileBytes(file, "x");

    EXPECT_EQ(shell.Files().FileOpenError(file), 0);
    ASSERT_EQ(shell.Files().OpenFileNumber(7, file, mv::FileMode::Input), 0);
    EXPECT_EQ(shell.Files().FileOpenError(file), 0) << "a file the program holds open counts as present";
    EXPECT_EQ(shell.Files().FileOpenError(shell.Files().ProgramPath("config/missing.txt")), 53);
    EXPECT_EQ(shell.Files().FileOpenError(shell.Files().ProgramPath("nofolder/missing.txt")), 76);
    EXPECT_EQ(shell.Files().FileOpenError(shell.Files().ProgramPath("config")), 75) << "a folder is not a file";
    // Root may read a file whatever its mode bits say, so the permission case can only be shown as
    // another user.
    if (geteuid() != 0) {
        ::chmod(file.c_str(), 0);
        // Number 7 still has the file open at this point, yet the answer is 70: holding it open
        // does not hide the lost permission.
        EXPECT_EQ(shell.Files().FileOpenError(file), 70);
    }
}

TEST(NumberedFiles, OpenReadCloseByNumber)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    const std::string path = shell.Files().ProgramPath("temp/lines.txt");
    // CR and CR LF end a line; a lone LF stays in it; NUL is kept.
    mvtest::WriteFileBytes(path, std::string("one\rtwo\r\nthree\nstill three\r\r", 28) + std::string("z\0z", 3));

    ASSERT_EQ(shell.Files().OpenFileNumber(11, path, mv::FileMode::Input), 0);
    // The refused second open must leave the first one untouched, as the lines below are read
    // through it.
    EXPECT_EQ(shell.Files().OpenFileNumber(11, path, mv::FileMode::Input), 55) << "number in use";
    // Free numbers are handed out from the bottom, not above the highest one in use: with 11 open
    // the answer is 1.
    EXPECT_EQ(shell.Files().FreeFile(), 1);
    std::string line;
    std::vector<std::string> lines;
    // EndOfFile is asked first because reading past the end is an error of its own (62). The check
    // on LineInput ends the loop if a read fails before the end is reached.
    while (!shell.Files().EndOfFile(11) && shell.Files().LineInput(11, line) == 0)
        lines.push_back(line);
    // Of the two CRs after "still three" the first ends that line and the second makes an empty
    // one. The last line has no line end and is still returned.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three\nstill three", "",
                                               std::string("z\0z", 3)}));
    EXPECT_EQ(shell.Files().LineInput(11, line), 62) << "reading past the end";
    EXPECT_EQ(shell.Files().MVFileWrite("x", 11), 54) << "an input file cannot be written";
    shell.Files().CloseAllFiles();
    EXPECT_FALSE(shell.Files().FileNumberOpen(11));
    // A closed number gives 52, unlike 62 for an open file that has been read to its end.
    EXPECT_EQ(shell.Files().LineInput(11, line), 52);
}

TEST(MVFileWrite, WritesLinesEndedByCrLf)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    const std::string path = shell.Files().ProgramPath("temp/out.txt");
    ASSERT_EQ(shell.Files().OpenFileNumber(6, path, mv::FileMode::Output), 0);
    EXPECT_EQ(shell.Files().MVFileWrite("first", 6), 0);
    EXPECT_EQ(shell.Files().MVFileWrite(std::string("a\0b", 3), 6), 0);
    shell.Files().CloseFileNumber(6);
    // The explicit length is needed because of the NUL: 7 bytes for "first" with its CR LF, then 3
    // and 2 for the second line, 12 in all.
    EXPECT_EQ(mvtest::ReadFileBytes(path), std::string("first\r\na\0b\r\n", 12));
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

TEST(MVFileWrite, ReportsAFailedWriteOncePerFileAndReturnsIt)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    // On Linux /dev/full accepts an open but fails writes for lack of space, which gives a real
    // disk-full error without filling a disk.
    ASSERT_EQ(shell.Files().OpenFileNumber(6, "/dev/full", mv::FileMode::Output), 0);
    EXPECT_EQ(shell.Files().MVFileWrite("line", 6), 61);
    EXPECT_EQ(shell.Files().MVFileWrite("line", 6), 61) << "every failed write is returned";
    ASSERT_EQ(app->platform.errorWindows.size(), 1u) << "but reported once";
    EXPECT_EQ(app->platform.errorWindows[0].message, "Disk is full.");
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  61:   MVFileWrite,  /dev/full ]") << "the file by its name";

    // A number with no open file: "Bad file number.", also once.
    EXPECT_EQ(shell.Files().MVFileWrite("x", 3), 52);
    EXPECT_EQ(shell.Files().MVFileWrite("x", 3), 52);
    // The report already made for number 6 does not silence this one. With no open file to name,
    // the window's line shows the number 3 where the path stood.
    ASSERT_EQ(app->platform.errorWindows.size(), 2u);
    EXPECT_EQ(app->platform.errorWindows[1].line, "[  52:   MVFileWrite,   3 ]");
}

// A disk that fills up half way through a line, and has room again later:
// the line that did not fit is taken back whole, so the file keeps only
// whole lines and the next line starts on a line of its own - for a file
// opened for output as for one opened for appending.
TEST(MVFileWrite, ALineThatDoesNotFitIsTakenBackWhole)
{
    for (const mv::FileMode mode : {mv::FileMode::Output, mv::FileMode::Append}) {
        SCOPED_TRACE(mode == mv::FileMode::Output ? "output" : "append");
        mvtest::TestApp app(50);
        Shell& shell = app->shell;
        shell.Files().MakeProgramFolders();
        const std::string path = shell.Files().ProgramPath("temp/out.txt");
        ASSERT_EQ(shell.Files().OpenFileNumber(6, path, mode), 0);
        // The two lines that fit end at byte 20, which leaves 5 bytes for a third line that needs
        // 12 with its CR LF.
        mvtest::FileSizeLimit disk(25);
        EXPECT_EQ(shell.Files().MVFileWrite("line one", 6), 0);   // 10 bytes
        EXPECT_EQ(shell.Files().MVFileWrite("line two", 6), 0);   // 20
        EXPECT_EQ(shell.Files().MVFileWrite("line three", 6), 61);  // would end at 32
        // Number 6 is still open while the file is read, so a line must have reached the file, and
        // the failed one must be gone from it, by the time MVFileWrite returns.
        EXPECT_EQ(mvtest::ReadFileBytes(path), "line one\r\nline two\r\n");
        disk.Lift();
        // The number stays usable after the failure. In output mode the write position has to go
        // back to byte 20 together with the file's length, or zero bytes would fill the gap before
        // this line.
        EXPECT_EQ(shell.Files().MVFileWrite("line four", 6), 0);
        shell.Files().CloseFileNumber(6);
        EXPECT_EQ(mvtest::ReadFileBytes(path), "line one\r\nline two\r\nline four\r\n");
        ASSERT_EQ(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(app->platform.errorWindows[0].line, "[  61:   MVFileWrite,  " + path + " ]");
    }
}

// A name is eight characters and ".tmp". The prefix is cut to three characters, an empty one
// becomes "mvt", and digits fill the remaining places: "PRTX" gives "PRT" and five digits.
TEST(MakeTempFileName, HandsOutNamesAndNumbers)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    const std::string temp = shell.Files().ProgramPath("temp/");

    struct Case {
        std::string prefix, stem;
        size_t digits;
        int number;
    } cases[] = {
        {"px", "px", 6, 18},
        {"", "mvt", 5, 19},
        {"PRTX", "PRT", 5, 20},
        {"a", "a", 7, 21},
    };
    // The cases share one program and no file is removed between them, so the numbers count up
    // from 18 and the order of the rows matters.
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(shell.Files().MakeTempFileName(c.prefix, name), c.number);
        ASSERT_EQ(name.compare(0, temp.size(), temp), 0) << name;
        std::string base = name.substr(temp.size());
        EXPECT_EQ(base.size(), 12u) << base;
        EXPECT_EQ(base.substr(0, c.stem.size()), c.stem);
        EXPECT_EQ(base.substr(c.stem.size(), c.digits).find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(base.substr(8), ".tmp");
        // The name is taken at once: the file exists, private to its owner.
        struct stat st{};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(shell.Files().TempFileCount(), 4);
}

TEST(MakeTempFileName, TriesTheNextNumberWhenTheNameIsTaken)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    std::string first, second;
    shell.Files().MakeTempFileName("px", first);
    RawShell(shell).TempNameRandom.seed();  // the same sequence again: the same first candidate
    shell.Files().MakeTempFileName("px", second);
    // The prefix is part of this string, so its length is the offset of the six digits in both
    // names.
    const std::string temp = shell.Files().ProgramPath("temp/px");
    int a = std::stoi(first.substr(temp.size(), 6));
    int b = std::stoi(second.substr(temp.size(), 6));
    // The search wraps round: after 999999 comes 0, which must be padded to six digits for the
    // names to keep the same length.
    EXPECT_EQ(b, (a + 1) % 1000000);
    EXPECT_EQ(second.size(), first.size());
}

// Hands out the numbers 18 to 255 in turn, one name each.
static void MakeEveryNumber(ProgramFiles& files, std::vector<std::string>& names)
{
    // From 18 to 255 there are 238 numbers. Callers rely on names[i] being the file of number 18 +
    // i.
    for (int i = 0; i < 238; ++i) {
        std::string name;
        // A failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(files.MakeTempFileName("t", name), 18 + i);
        names.push_back(name);
    }
}

TEST(MakeTempFileName, NumbersRunOutAfter238AndAllNamesAreDeleted)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(MakeEveryNumber(shell.Files(), names));
    // The preset text shows that a failed call empties the name and does not merely leave it
    // alone.
    std::string name = "unchanged";
    EXPECT_EQ(shell.Files().MakeTempFileName("t", name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(shell.Files().TempFileCount(), 238);

    shell.Files().DeleteTempFiles();
    for (const std::string& n : names)
        EXPECT_FALSE(fs::exists(n)) << n;
    EXPECT_TRUE(fs::is_empty(shell.Files().ProgramPath("temp")));
}

// The limit counts the files that exist: a number whose file is gone is
// handed out again, unless it is open; every name made is still deleted
// at the end, a file made again under an old name too.
TEST(MakeTempFileName, ANumberComesFreeWhenItsFileIsRemoved)
{
    mvtest::TestApp app(50);
    Shell& shell = app->shell;
    shell.Files().MakeProgramFolders();
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(MakeEveryNumber(shell.Files(), names));
    std::string name;
    fs::remove(names[5]);
    // names[5] was the file of number 18 + 5 = 23, the only one free now.
    EXPECT_EQ(shell.Files().MakeTempFileName("t", name), 23);
    EXPECT_TRUE(fs::exists(name));
    names.push_back(name);

    // Number 24's file is gone but the number is open for another file.
    fs::remove(names[6]);
    // The file lies outside the temp folder, so it does not upset the check at the end that the
    // folder is empty.
    ASSERT_EQ(shell.Files().OpenFileNumber(24, shell.Files().ProgramPath("other.txt"), mv::FileMode::Output), 0);
    name = "unchanged";
    EXPECT_EQ(shell.Files().MakeTempFileName("t", name), 0);
    EXPECT_EQ(name, "");
    shell.Files().CloseFileNumber(24);
    EXPECT_EQ(shell.Files().MakeTempFileName("t", name), 24);
    names.push_back(name);
    EXPECT_EQ(shell.Files().MakeTempFileName("t", name), 0);

    // Number 23 has since been given to a later name, so deleting just the latest file of each
    // number would miss this one.
    std::ofstream(names[5]) << "made again";
    shell.Files().DeleteTempFiles();
    for (const std::string& n : names)
        EXPECT_FALSE(fs::exists(n)) << n;
    EXPECT_TRUE(fs::is_empty(shell.Files().ProgramPath("temp")));
}

TEST(MVPause, WaitsWhileEventsRun)
{
    mvtest::TestApp app(50);
    bool ran = false;
    // A timer of 0 fires only when events are processed, so the flag stays false if the pause
    // merely sleeps.
    QTimer::singleShot(0, [&] { ran = true; });
    const double start = app->platform.MonotonicSeconds();
    app->shell.Files().MVPause(0.1);
    // Only the lower bound is checked, since a busy machine may stretch the pause.
    EXPECT_GE(app->platform.MonotonicSeconds() - start, 0.1);
    EXPECT_TRUE(ran);

    bool ranAgain = false;
    QTimer::singleShot(0, [&] { ranAgain = true; });
    app->shell.Files().MVPause(0);
    EXPECT_TRUE(ranAgain) << "a pause of 0 still lets pending events run";
}

TEST(ProgramFolder, MakesTheFourFolders)
{
    mvtest::TestApp app(50);
    // A program folder that does not exist yet (first start) is made too.
    mv::AppOptions options;
    // The trailing slash is there on purpose: ProgramFolder must give the path back without it.
    options.programFolder = app.home() + "/nested/morvex/";
    mv::App fresh(options);
    EXPECT_EQ(fresh.shell.Files().ProgramFolder(), app.home() + "/nested/morvex");
    fresh.shell.Files().MakeProgramFolders();
    for (const char* sub : {"fonts", "temp", "config", "cache"})
        EXPECT_TRUE(fs::is_directory(fresh.shell.Files().ProgramPath(sub))) << sub;
    fresh.shell.Files().MakeProgramFolders();  // existing folders are no error
}

// MORVEX_HOME wins and is used as it stands. Next comes XDG_DATA_HOME with "/morvex" added, and
// last the .local/share folder under HOME. Each step clears the variable that would win over the
// one it checks.
TEST(ProgramFolder, ComesFromTheEnvironmentWithoutAnOption)
{
    mvtest::TestApp app(50);
    const char* xdg = getenv("XDG_DATA_HOME");
    // The value is copied because the text getenv points to may change once the variable is set
    // again. Afterwards the pointer only tells whether the variable was set.
    const std::string savedXdg = xdg ? xdg : "";
    setenv("MORVEX_HOME", "/some/where", 1);
    EXPECT_EQ(ProgramFiles::DefaultProgramFolder(), "/some/where");
    unsetenv("MORVEX_HOME");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(ProgramFiles::DefaultProgramFolder(), "/data/morvex");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ProgramFiles::DefaultProgramFolder(), std::string(getenv("HOME")) + "/.local/share/morvex");
    setenv("MORVEX_HOME", app.home().c_str(), 1);
    // The environment belongs to the whole process, so the old value goes back for the tests that
    // follow. If there was none, the variable is already cleared.
    if (xdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}
