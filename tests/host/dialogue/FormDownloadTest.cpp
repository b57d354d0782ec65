// The form download into cache/form.txt: in one reception, byte by byte,
// with the end marker split, abandoned by a foreign sequence and by silence.

#include "DialogueFixture.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace mvtest {
namespace {

const std::string kForm = "/BOX 1 1 10 10\r\n/TEXT \"Name\"\r\n";

class FormDownloadTest : public DialogueTest {
protected:
    std::string FormFile() { return ReadFileBytes(app->host.FormFilePath()); }
    bool FormFileExists() { return std::filesystem::exists(app->host.FormFilePath()); }
    std::string ShownLine() { return app->mem.TextBuf1()[app->mem.CurMemRow()]; }
};

TEST_F(FormDownloadTest, WholeDownloadInOneReception)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC" + "after");
    EXPECT_FALSE(app->host.FormFileDownload);
    EXPECT_EQ(FormFile(), kForm);
    EXPECT_EQ(ReadFileBytes(app->shell.PXTempFileName), kForm);  // the forms copy file too
    EXPECT_EQ(app->forms.PlexaShowCount, 1);
    EXPECT_EQ(app->host.input.Waiting().str(), "after");  // left for the forms window
    EXPECT_EQ(ShownLine(), "");
}

TEST_F(FormDownloadTest, ByteByByteWithTheMarkerSplit)
{
    const std::string stream = ESC + "%k0F" + kForm + ESC + "%kC";
    for (char c : stream)
        Receive(std::string(1, c));
    EXPECT_FALSE(app->host.FormFileDownload);
    EXPECT_EQ(FormFile(), kForm);
    EXPECT_EQ(app->forms.PlexaShowCount, 1);

    // The marker split after its first two characters.
    Receive(ESC + "%k0F" + "/A\r\n" + ESC + "%");
    EXPECT_TRUE(app->host.FormFileDownload);
    Receive("kC");
    EXPECT_FALSE(app->host.FormFileDownload);
    EXPECT_EQ(FormFile(), "/A\r\n");
    EXPECT_EQ(app->forms.PlexaShowCount, 2);
}

TEST_F(FormDownloadTest, ForeignSequenceAbandonsAndIsInterpreted)
{
    Receive(ESC + "%k0F" + "/BOX" + ESC + "&a5C" + "x");
    EXPECT_FALSE(app->host.FormFileDownload);
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ShownLine(), "     x");  // nothing of the form text is shown
}

TEST_F(FormDownloadTest, SilenceAbandonsButSteadyTextDoesNot)
{
    auto& host = app->host;
    Receive(ESC + "%k0F" + "/A");
    ASSERT_TRUE(host.FormFileDownload);
    host.FormDownloadStart -= 4.0;  // 4 s since the last byte
    Receive("/B");
    EXPECT_TRUE(host.FormFileDownload);
    host.FormDownloadStart -= 4.0;
    Receive("/C");  // 8 s since the start, 4 s since the last byte
    EXPECT_TRUE(host.FormFileDownload);

    host.FormDownloadStart -= 5.0;  // 5 s without data
    Receive("hello");
    EXPECT_FALSE(host.FormFileDownload);
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ShownLine(), "hello");
}

TEST_F(FormDownloadTest, EndlessDownloadStopsAtTheSizeLimit)
{
    auto& host = app->host;
    auto now = std::make_shared<double>(1000.0);
    app->platform.SetClock([now] { return *now; });
    // The copy file already holds an earlier form: ESC %k1F appends to it.
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    ASSERT_EQ(app->forms.PlexaShowCount, 1);
    const std::string copy = ReadFileBytes(app->shell.PXTempFileName);
    ASSERT_EQ(copy, kForm);

    // Data keeps coming, a megabyte every tenth of a second.
    Receive(ESC + "%k1F");
    ASSERT_TRUE(host.FormFileDownload);
    const std::string piece(1u << 20, 'Z');
    const std::uint64_t limit = mv::HostDialogue::MaxFormDownloadBytes;
    std::uint64_t sent = 0;
    while (host.FormFileDownload && sent <= limit + piece.size()) {
        *now += 0.1;
        Receive(piece);
        sent += piece.size();
    }
    EXPECT_FALSE(host.FormFileDownload);
    EXPECT_GT(sent, limit);
    EXPECT_LE(sent, limit + piece.size());
    // What it wrote is gone, the copy file has its earlier form again, and
    // the user is told.
    EXPECT_FALSE(FormFileExists());
    EXPECT_EQ(ReadFileBytes(app->shell.PXTempFileName), copy);
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].message, "Disk is full.");
    EXPECT_NE(app->platform.errorWindows[0].line.find("PollingCommBuffer(ExecPlexa)"), std::string::npos);
    EXPECT_EQ(app->forms.PlexaShowCount, 1);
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
        ASSERT_TRUE(host.FormFileDownload) << k;
    }
    *now += 4.0;
    Receive(ESC + "%kC");
    EXPECT_FALSE(host.FormFileDownload);
    EXPECT_EQ(FormFile(), form);
    EXPECT_EQ(app->forms.PlexaShowCount, 1);
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

TEST_F(FormDownloadTest, OnlyACompleteFormStaysInTheCacheAtExit)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    Receive(ESC + "%k0F" + "/BOX");  // a second download, still running at the end
    ASSERT_TRUE(app->host.FormFileDownload);
    app->shell.ShutDown();
    EXPECT_FALSE(FormFileExists());

    TestApp again(50);
    again->shell.MakeProgramFolders();
    WriteFileBytes(again->host.FormFilePath(), kForm);
    again->shell.ShutDown();
    EXPECT_EQ(ReadFileBytes(again->host.FormFilePath()), kForm);
}

TEST_F(FormDownloadTest, HeldBackMarkerStartTimesOut)
{
    auto& host = app->host;
    Receive(ESC + "%k0F" + "/A" + ESC);
    EXPECT_TRUE(host.FormFileDownload);
    EXPECT_EQ(host.input.Waiting().str(), ESC);
    host.FormDownloadStart -= 5.0;
    app->host.PollingCommBuffer();  // nothing new: the held ESC is given up
    EXPECT_FALSE(host.FormFileDownload);
    Receive("&a3C" + std::string("y"));
    EXPECT_EQ(ShownLine(), "   y");
}

TEST_F(FormDownloadTest, CachedFormShownWithoutDownload)
{
    Receive(ESC + "%k0F" + kForm + ESC + "%kC");
    app->host.input.Discard();
    Receive(ESC + "%kX" + "rest");
    EXPECT_TRUE(app->host.LocalFormMode);
    EXPECT_EQ(app->forms.PlexaShowCount, 2);
    EXPECT_EQ(ReadFileBytes(app->shell.PXTempFileName), kForm);
    EXPECT_EQ(app->host.input.Waiting().str(), "rest");  // left for the forms window

    // Any escape sequence but the end marker abandons a running download,
    // the cached-form request included.
    Receive(ESC + "%k0F" + "/X" + ESC + "%kX");
    EXPECT_FALSE(app->host.FormFileDownload);
    EXPECT_FALSE(FormFileExists());
}

} // namespace
} // namespace mvtest
