// The form cache file: opening with its retry, the interpreter's lines, and
// the rewrite from the received copy.
#include "PictureFixture.h"
#include "forms/FormCacheFile.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "support/TestApp.h"

#include <QDir>

#include <functional>

#include <sys/stat.h>

using namespace mv::forms;
using namespace picturetest;

// Joins the drawing fixture with a whole application: script and layers come from the base, while
// file numbers, the received copy and error windows are reached through t. A test can so write the
// form file on disk, run the interpreter over it and look at the pixels.
class FormCacheFileTest : public PictureTest {
protected:
    mvtest::TestApp t;
    // Refers into t, so it must stay declared after it: members are initialised in declaration
    // order.
    mv::Shell& shell = t->shell;

    // The folders are made before each test because the tests write the form file directly,
    // without going through the shell.
    void SetUp() override
    {
        PictureTest::SetUp();
        shell.Files().MakeProgramFolders();
    }

    std::string FormPath() { return FormTxtPath(t->shell.Files()); }

    // Looks through each error window's caption, message and line joined without separators, so
    // the text may stand in any of the three.
    bool Reported(const std::string& what)
    {
        for (const auto& e : t->platform.errorWindows)
            if ((e.caption + e.message + e.line).find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FormCacheFileTest, AFormFileThatIsStillOpenIsTriedThreeTimesQuietly)
{
    mvtest::WriteFileBytes(FormPath(), "/BOX (1 1 2 2)\r\n");
    // Holds the same file number that the reader needs, so its attempts fail while the file itself
    // exists. That case must open no error window, unlike a missing file.
    ASSERT_EQ(shell.Files().OpenFileNumber(kFormFileNumber, FormPath(), mv::FileMode::Append), 0);
    EXPECT_FALSE(OpenFormTxtToRead(shell));
    EXPECT_TRUE(t->platform.errorWindows.empty());
    shell.Files().CloseFileNumber(kFormFileNumber);
    // A successful open leaves the number in use, so the caller has to close it.
    EXPECT_TRUE(OpenFormTxtToRead(shell));
    shell.Files().CloseFileNumber(kFormFileNumber);
}

TEST_F(FormCacheFileTest, AMissingFormFileIsReportedOnce)
{
    EXPECT_FALSE(OpenFormTxtToRead(shell));
    ASSERT_EQ(t->platform.errorWindows.size(), 1u);
    EXPECT_TRUE(Reported("OpenFormTxtToWrite"));
    // Writing creates it anew, owner-only.
    EXPECT_TRUE(OpenFormTxtToWrite(shell));
    shell.Files().CloseFileNumber(kFormFileNumber);
    struct stat st{};
    ASSERT_EQ(::stat(FormPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FormCacheFileTest, TheInterpreterReadsTheFormFileAsFileFive)
{
    // CR and CR LF both end a line here, which gives three lines: the junk, the first box, and the
    // second box with the third behind its LF.
    mvtest::WriteFileBytes(FormPath(), "junk\r\n/BOX (2 2 4 4 FILL 100 0 0 PENWIDTH 0)\r/BOX (6 6 7 7)\n/BOX (10 10 12 12)\r\n");
    layers.BackgroundWidth = 20;
    layers.BackgroundHeight = 20;
    // The layer sizes are set before the run, since the run of a new form makes its layers at
    // those sizes.
    script.SetNewFormLoaded(true);
    FormTxtLines lines(shell);
    script.InterpretScript(lines);
    EXPECT_TRUE(AreaIs(2, 2, 4, 4, Red));
    // A lone LF stays inside its line: the last box is part of the line
    // before it, whose fourth number ends the line's coordinates.
    EXPECT_TRUE(AreaIs(6, 6, 7, 7, Red));
    EXPECT_EQ(Px(11, 11), White);
    // The run gives the file number back, so the next open of the form file is not refused.
    EXPECT_FALSE(shell.Files().FileNumberOpen(kFormFileNumber));
}

TEST_F(FormCacheFileTest, WithoutAFormFileTheRunEndsWithoutAnError)
{
    script.SetNewFormLoaded(true);
    FormTxtLines lines(shell);
    script.InterpretScript(lines);
    // The flag is cleared even though no line was read, and no layers are made.
    EXPECT_FALSE(script.NewFormLoaded());
    EXPECT_FALSE(layers.background.Exists());
    EXPECT_TRUE(t->platform.errorWindows.empty());  // a missing form is no error
}

TEST_F(FormCacheFileTest, TheRewriteLeavesOutTheOneTimeCommands)
{
    mv::FormCapture& capture = t->host.download;
    // Has to come before the write below, which needs the file name it sets up.
    capture.MakeCopyFile();
    ASSERT_FALSE(capture.PXTempFileName().empty());
    mvtest::WriteFileBytes(capture.PXTempFileName(),
                           "before\r\n/RESOURCES a.bmp\r\n/BOX (1 1 2 2)\r\n\r\n/PURGE x 1\r\n"
                           "/PLAY s\r\n/resources b\r\n  /SetMark\r\n/WAITUNTIL 1\r\n/RESOURCESERVER x\r\n; c\r\n");
    mvtest::WriteFileBytes(FormPath(), "old");
    EXPECT_TRUE(PlexaResize(t->shell.Files(), t->host.download, t->platform));
    // Four of the eleven lines stay: plain text, the box, the empty line and the comment. Small
    // letters and leading blanks do not save a one-time command, and /RESOURCESERVER goes as well.
    EXPECT_EQ(mvtest::ReadFileBytes(FormPath()), "before\r\n/BOX (1 1 2 2)\r\n\r\n; c\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(FormPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing is left beside it.
    const QStringList left = QDir(QString::fromStdString(shell.Files().ProgramPath("cache"))).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files, so a leftover temporary file with a leading dot would
    // show up too.
    EXPECT_EQ(left, QStringList{"form.txt"});
    EXPECT_FALSE(capture.CopyOpen());
}

TEST_F(FormCacheFileTest, WithoutACopyTheFormFileIsLeftAlone)
{
    mvtest::WriteFileBytes(FormPath(), "old");
    // First case: no copy was ever made. The second, below, has a copy's name but its file is
    // deleted; both must return false and keep the old form.
    EXPECT_FALSE(PlexaResize(t->shell.Files(), t->host.download, t->platform));
    EXPECT_EQ(mvtest::ReadFileBytes(FormPath()), "old");
    t->host.download.MakeCopyFile();
    ::unlink(t->host.download.PXTempFileName().c_str());
    EXPECT_FALSE(PlexaResize(t->shell.Files(), t->host.download, t->platform));
    EXPECT_EQ(mvtest::ReadFileBytes(FormPath()), "old");
}

TEST_F(FormCacheFileTest, AFormFileHeldOpenForLongIsNotRewritten)
{
    mv::FormCapture& capture = t->host.download;
    capture.MakeCopyFile();
    mvtest::WriteFileBytes(capture.PXTempFileName(), "/BOX (1 1 2 2)\r\n");
    mvtest::WriteFileBytes(FormPath(), "old");
    ASSERT_EQ(shell.Files().OpenFileNumber(kFormFileNumber, FormPath(), mv::FileMode::Input), 0);
    // Half a second of the program's clock: with waits that take no time
    // and move the clock on (the fuzz run's), it gives up after the waits
    // add up to that, not after half a second of real time.
    double now = 50, waited = 0;
    // Time moves on only inside the wait, so the retry loop has to wait between its attempts to
    // reach its limit.
    t->platform.SetClock([&] { return now; });
    t->platform.SetWait([&](double seconds) {
        now += seconds;
        waited += seconds;
    });
    EXPECT_FALSE(PlexaResize(t->shell.Files(), t->host.download, t->platform));
    EXPECT_GE(waited, 0.5);
    // The last wait may carry the sum a little past the half second, but by less than 0.15.
    EXPECT_LT(waited, 0.65);
    shell.Files().CloseFileNumber(kFormFileNumber);
    EXPECT_EQ(mvtest::ReadFileBytes(FormPath()), "old");
}

TEST(CopyLineWordTest, TheWordAfterTheFirstSlash)
{
    struct Case {
        const char* line;
        const char* word;
    };
    // The word runs from the first slash to the next blank, in capitals. Text before the slash is
    // skipped, and a bracket does not end the word, so "/BOX(1" gives "BOX(1".
    const Case cases[] = {{"/resources a", "RESOURCES"}, {"  /Purge", "PURGE"}, {"no slash", ""},
                          {"x /PLAY y", "PLAY"},         {"/", ""},           {"/BOX(1", "BOX(1"}};
    for (const Case& c : cases) EXPECT_EQ(CopyLineWord(c.line), c.word) << c.line;
    EXPECT_TRUE(OneTimeCommand("SETMARK"));
    EXPECT_FALSE(OneTimeCommand("BOX"));
}

// The terminal window's resizes rewrite the form file only while a form is
// drawn in the terminal window, which redraws it from that file.
TEST_F(FormCacheFileTest, TerminalResizesRewriteTheFormFileOnlyForAFormInTheTerminalWindow)
{
    shell.Form_Load();
    mv::FormCapture& capture = t->host.download;
    capture.MakeCopyFile();
    ASSERT_FALSE(capture.PXTempFileName().empty());
    mvtest::WriteFileBytes(capture.PXTempFileName(), "/PLAY s\r\n/BOX (1 1 2 2)\r\n");
    const std::string rewritten = "/BOX (1 1 2 2)\r\n";

    struct Step {
        const char* what;
        bool inTerminal;
        std::function<void()> run;
        bool rewrites;
    };
    // With the mode on, ChangeScreenSize rewrites for argument 1 but not for 0, so the mode alone
    // is not enough.
    const Step steps[] = {
        {"resize, terminal forms off", false, [&] { t->render.Form_Resize(); }, false},
        {"screen size for a form, off", false, [&] { t->render.ChangeScreenSize(1); }, false},
        {"resize, terminal forms on", true, [&] { t->render.Form_Resize(); }, true},
        {"screen size for a form, on", true, [&] { t->render.ChangeScreenSize(1); }, true},
        {"plain screen size change, on", true, [&] { t->render.ChangeScreenSize(0); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Put back before each step, so that a rewrite by an earlier step cannot pass for one by
        // this step.
        mvtest::WriteFileBytes(FormPath(), "old");
        mv::RawFormsInline(t->formsInline).InTerminalFormsMode = s.inTerminal;
        s.run();
        // The rewritten text lacks the /PLAY line of the copy, which shows that the resize went
        // through the filter and did not just copy the file.
        EXPECT_EQ(mvtest::ReadFileBytes(FormPath()), s.rewrites ? rewritten : "old");
    }
    mv::RawFormsInline(t->formsInline).InTerminalFormsMode = false;
}
