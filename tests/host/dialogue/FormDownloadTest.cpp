// The form download into cache/form.txt: in one reception, byte by byte,
// with the end marker split, abandoned by a foreign sequence and by silence.

#include "DialogueFixture.h"

#include <cstdint>
#include <utility>
#include <vector>
#include <filesystem>
#include <memory>

namespace mvtest {
namespace {

const std::string kForm = "/BOX 1 1 10 10\r\n/TEXT \"Name\"\r\n";

class FormDownloadTest : public DialogueTest {
protected:
    std::string FormFile() { return ReadFileBytes(app->host.download.FormFilePath()); }
    bool FormFileExists() { return std::filesystem::exists(app->host.download.FormFilePath()); }
    std::string ShownLine() { return app->mem.TextBuf1()[app->mem.CurMemRow()]; }
};

TEST_F(FormDownloadTest, WholeDownloadInOneReception)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC" + "after");
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_EQ(FormFile(), kForm);
    EXPECT_EQ(ReadFileBytes(app->host.download.PXTempFileName()), kForm);  // the forms copy file too
    EXPECT_EQ(app->forms.PlexaShowCount(), 1);
    EXPECT_EQ(app->host.input.Waiting().str(), "after");  // left for the forms window
    EXPECT_EQ(ShownLine(), "");
}

TEST_F(FormDownloadTest, ByteByByteWithTheMarkerSplit)
{
    const std::string stream = ESC + "%k0F" + kForm + ESC + "%kC";
    for (char c : stream)
        Receive(std::string(1, c));
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_EQ(FormFile(), kForm);
    EXPECT_EQ(app->forms.PlexaShowCount(), 1);
    ASSERT_TRUE(app->forms.Life.Close());  // the terminal reads the link again

    // The marker split after its first two characters.
    Receive(ESC + "%k0F" + "/A\r\n" + ESC + "%");
    EXPECT_TRUE(app->host.download.Active());
    Receive("kC");
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_EQ(FormFile(), "/A\r\n");
    EXPECT_EQ(app->forms.PlexaShowCount(), 2);
}

TEST_F(FormDownloadTest, ForeignSequenceAbandonsAndIsInterpreted)
{
    Receive(ESC + "%k0F" + "/BOX" + ESC + "&a5C" + "x");
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ShownLine(), "     x");  // nothing of the form text is shown
}

TEST_F(FormDownloadTest, SilenceAbandonsButSteadyTextDoesNot)
{
    auto& host = app->host;
    Receive(ESC + "%k0F" + "/A");
    ASSERT_TRUE(host.download.Active());
    host.download.AgeBy(4.0);  // 4 s since the last byte
    Receive("/B");
    EXPECT_TRUE(host.download.Active());
    host.download.AgeBy(4.0);
    Receive("/C");  // 8 s since the start, 4 s since the last byte
    EXPECT_TRUE(host.download.Active());

    host.download.AgeBy(5.0);  // 5 s without data
    Receive("hello");
    EXPECT_FALSE(host.download.Active());
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ShownLine(), "hello");
}

TEST_F(FormDownloadTest, EndlessDownloadStopsAtTheSizeLimit)
{
    auto& host = app->host;
    auto now = std::make_shared<double>(1000.0);
    app->platform.SetClock([now] { return *now; });
    // The copy file already holds an earlier form (a download that a
    // foreign sequence abandoned): ESC %k1F appends to it.
    Receive(ESC + "%k0F" + kForm);
    Receive(ESC + "&a5C");
    ASSERT_FALSE(host.download.Active());
    const std::string copy = ReadFileBytes(app->host.download.PXTempFileName());
    ASSERT_EQ(copy, kForm);

    // Data keeps coming, a megabyte every tenth of a second.
    Receive(ESC + "%k1F");
    ASSERT_TRUE(host.download.Active());
    const std::string piece(1u << 20, 'Z');
    const std::uint64_t limit = mv::FormCapture::MaxFormDownloadBytes;
    std::uint64_t sent = 0;
    while (host.download.Active() && sent <= limit + piece.size()) {
        *now += 0.1;
        Receive(piece);
        sent += piece.size();
    }
    EXPECT_FALSE(host.download.Active());
    EXPECT_GT(sent, limit);
    EXPECT_LE(sent, limit + piece.size());
    // What it wrote is gone, the copy file has its earlier form again, and
    // the user is told.
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ReadFileBytes(app->host.download.PXTempFileName()), copy);
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].message, "Disk is full.");
    EXPECT_NE(app->platform.errorWindows[0].line.find("PollingCommBuffer(ExecPlexa)"), std::string::npos);
    EXPECT_EQ(app->forms.PlexaShowCount(), 0);
}

TEST_F(FormDownloadTest, LargeFormOnASlowLinkArrives)
{
    auto& host = app->host;
    auto now = std::make_shared<double>(1000.0);
    app->platform.SetClock([now] { return *now; });
    Receive(ESC + "%k0F");
    // Sixty pieces of the form, four seconds apart: long past five seconds
    // from the start, never five seconds without data.
    std::string form;
    for (int k = 0; k < 60; ++k) {
        const std::string line = "/TEXT " + std::to_string(k) + "\r\n";
        *now += 4.0;
        Receive(line);
        form += line;
        ASSERT_TRUE(host.download.Active()) << k;
    }
    *now += 4.0;
    Receive(ESC + "%kC");
    EXPECT_FALSE(host.download.Active());
    EXPECT_EQ(FormFile(), form);
    EXPECT_EQ(app->forms.PlexaShowCount(), 1);
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

TEST_F(FormDownloadTest, OnlyACompleteFormStaysInTheCacheAtExit)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    ASSERT_TRUE(app->forms.Life.Close());  // the terminal reads the link again
    Receive(ESC + "%k0F" + "/BOX");  // a second download, still running at the end
    ASSERT_TRUE(app->host.download.Active());
    app->shell.ShutDown();
    EXPECT_FALSE(FormFileExists());

    TestApp again(50);
    again->shell.Files().MakeProgramFolders();
    WriteFileBytes(again->host.download.FormFilePath(), kForm);
    again->shell.ShutDown();
    EXPECT_EQ(ReadFileBytes(again->host.download.FormFilePath()), kForm);
}

TEST_F(FormDownloadTest, HeldBackMarkerStartTimesOut)
{
    auto& host = app->host;
    Receive(ESC + "%k0F" + "/A" + ESC);
    EXPECT_TRUE(host.download.Active());
    EXPECT_EQ(host.input.Waiting().str(), ESC);
    host.download.AgeBy(5.0);
    app->host.PollingCommBuffer();  // nothing new: the held ESC is given up
    EXPECT_FALSE(host.download.Active());
    Receive("&a3C" + std::string("y"));
    EXPECT_EQ(ShownLine(), "   y");
}

// The terminal's ESC %kX shows the cached form without a host application
// (the reload button shows); a hard reset starts the forms link afresh, so
// the next form the host shows is its own again.
TEST_F(FormDownloadTest, HardResetEndsTheCachedFormsLocalMode)
{
    app->comm.SetLinkOpener([] { return std::make_unique<mv::RecordingTransport>(); });
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    app->host.input.Discard();
    ASSERT_TRUE(app->forms.Life.Close());
    Receive(ESC + "%kX");
    ASSERT_TRUE(app->forms.ReloadButtonVisible());
    ASSERT_TRUE(app->forms.Life.Close());

    app->shell.ResetHard_Click();
    EXPECT_FALSE(app->host.download.LocalFormMode());
    EXPECT_FALSE(app->forms.ReloadButtonVisible());
}

TEST_F(FormDownloadTest, CachedFormShownWithoutDownload)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    app->host.input.Discard();
    ASSERT_TRUE(app->forms.Life.Close());  // the terminal reads the link again
    Receive(ESC + "%kX" + "rest");
    EXPECT_TRUE(app->host.download.LocalFormMode());
    EXPECT_EQ(app->forms.PlexaShowCount(), 2);
    EXPECT_EQ(ReadFileBytes(app->host.download.PXTempFileName()), kForm);
    EXPECT_EQ(app->host.input.Waiting().str(), "rest");  // left for the forms window
    app->host.input.Discard();
    ASSERT_TRUE(app->forms.Life.Close());

    // Any escape sequence but the end marker abandons a running download,
    // the cached-form request included.
    Receive(ESC + "%k0F" + "/X" + ESC + "%kX");
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_FALSE(FormFileExists());
}

TEST_F(FormDownloadTest, TheFormAndItsCopiesAreTheOwnersOnly)
{
    namespace fs = std::filesystem;
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    const std::string form = app->host.download.FormFilePath();
    app->shell.Files().MakeProgramFolders();
    // A new form, and one written over a form file that others could read.
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        fs::remove(form);
        if (earlier) {
            WriteFileBytes(form, "old");
            fs::permissions(form, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
        }
        Receive(ESC + "%k0F" + kForm + ESC + "%kC");
        app->host.input.Discard();
        EXPECT_EQ(mode(form), ownerOnly);
        EXPECT_EQ(mode(app->host.download.PXTempFileName()), ownerOnly);
        ASSERT_TRUE(app->forms.Life.Close());
    }
    // The copy the cached form's request makes, of a form others could read.
    fs::permissions(form, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    Receive(ESC + "%kX");
    app->host.input.Discard();
    EXPECT_EQ(mode(app->host.download.PXTempFileName()), ownerOnly);
    ASSERT_TRUE(app->forms.Life.Close());
}

// A link someone left at cache/form.txt (a program folder on a shared path)
// is replaced by the downloaded form; the file it named keeps its contents
// and its mode, and nothing of the form goes into it.
TEST_F(FormDownloadTest, ALinkAtTheFormFileIsReplacedNotWrittenThrough)
{
    namespace fs = std::filesystem;
    app->shell.Files().MakeProgramFolders();
    const std::string form = app->host.download.FormFilePath();
    const std::string outside = app->shell.Files().ProgramFolder() + "/users-file.txt";
    WriteFileBytes(outside, "the user's own text\n");
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    const fs::perms before = fs::status(outside).permissions();
    fs::remove(form);
    fs::create_symlink(outside, form);

    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    app->host.input.Discard();
    EXPECT_EQ(ReadFileBytes(outside), "the user's own text\n");
    EXPECT_EQ(fs::status(outside).permissions(), before);
    EXPECT_FALSE(fs::is_symlink(form));
    EXPECT_EQ(FormFile(), kForm);
    EXPECT_EQ(fs::status(form).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Nothing of the download is left beside the form.
    for (const auto& entry : fs::directory_iterator(fs::path(form).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("form.txt.", 0), std::string::npos) << entry.path();
}

// The capture's rules that differ between the terminal's poll and the forms
// window's: the waiting text handed to the capture of a running download.
TEST_F(FormDownloadTest, CaptureRulesOfTheTwoPolls)
{
    using mv::FormCapture;
    struct Case {
        const char* name;
        FormCapture::Rules rules;
        std::vector<std::pair<double, std::string>> passes;  // seconds aged before, text received
        FormCapture::Step step;  // of the last pass
        bool active;
        std::string form;        // the form file afterwards ("-": deleted)
        std::string left;        // waiting afterwards
    };
    const std::vector<Case> cases = {
        {"terminal: a stray ESC abandons and is interpreted", FormCapture::TerminalRules,
         {{0, "ab" + ESC + "&a5Cx"}}, FormCapture::Step::Settled, false, "-", ESC + "&a5Cx"},
        {"forms window: a stray ESC is dropped, the text written on", FormCapture::FormsWindowRules,
         {{0, "ab" + ESC + "&a5Cx"}}, FormCapture::Step::Settled, true, "ab&a5Cx", ""},
        {"terminal: the end marker", FormCapture::TerminalRules,
         {{0, "ab" + ESC + "%kCz"}}, FormCapture::Step::Finished, false, "ab", "z"},
        {"forms window: a stray ESC before the end marker", FormCapture::FormsWindowRules,
         {{0, "a" + ESC + "b" + ESC + "%kCz"}}, FormCapture::Step::Finished, false, "ab", "z"},
        {"terminal: the limit counts from the last data", FormCapture::TerminalRules,
         {{4, "a"}, {4, "b"}}, FormCapture::Step::Settled, true, "ab", ""},
        {"forms window: the limit counts from the last data too", FormCapture::FormsWindowRules,
         {{4, "a"}, {4, "b"}}, FormCapture::Step::Settled, true, "ab", ""},
        {"forms window: 5 s without data abandons", FormCapture::FormsWindowRules,
         {{0, "a"}, {5, "b"}}, FormCapture::Step::Settled, false, "-", "b"},
        {"both: the start of a marker is held back", FormCapture::FormsWindowRules,
         {{0, "a" + ESC + "%"}}, FormCapture::Step::HeldBack, true, "a", ESC + "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receive(ESC + "%k0F");
        FormCapture& download = app->host.download;
        ASSERT_TRUE(download.Active());
        mv::ReceiveQueue text;
        FormCapture::Step step = FormCapture::Step::Settled;
        for (const auto& [age, piece] : c.passes) {
            download.AgeBy(age);
            text.append(piece);
            step = download.Capture(text, c.rules);
        }
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(download.Active(), c.active);
        // The capture itself shows nothing: the poll asks for the window.
        EXPECT_FALSE(download.ShowRequested());
        // What a running download wrote becomes the form when it stops.
        if (download.Active()) download.Stop();
        if (c.form == "-") EXPECT_FALSE(FormFileExists());
        else EXPECT_EQ(FormFile(), c.form);
        EXPECT_EQ(text.str(), c.left);
        download.Abandon();
    }
}

// A finished download shows the forms window once the poll has returned.
TEST_F(FormDownloadTest, TheFormsWindowIsShownAfterThePoll)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    EXPECT_EQ(app->forms.PlexaShowCount(), 1);
    EXPECT_FALSE(app->host.download.ShowRequested());
    EXPECT_FALSE(app->host.PollRunning());
    // A poll that finishes no download shows nothing.
    Receive("x");
    EXPECT_EQ(app->forms.PlexaShowCount(), 1);
}

} // namespace
} // namespace mvtest
