// Terminal configuration (ESC &k, &s, &x, %p), display width and device
// control (ESC &w, &p), and the program's own ESC %x, %c, %d, %k.

#include "comm/CommTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "DialogueFixture.h"
#include "display/RenderingTestAccess.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace mvtest {
namespace {

TEST_F(DialogueTest, ModesActInTheOrderTheyArrive)
{
    auto& fk = app->fkeys;
    auto& comm = app->comm;
    Receive(ESC + "&k1a0A");
    EXPECT_FALSE(comm.AutoLF());
    Receive(ESC + "&k1b1m1A");
    EXPECT_EQ(fk.XmitMode(), 6);
    EXPECT_TRUE(comm.AutoLF());
    EXPECT_EQ(fk.FuncKeyLabel2()[3][7], "   LF *");
    EXPECT_EQ(fk.FuncKeyLabel2()[3][2], " Mode  *");
    Receive(ESC + "&k0b0M");
    EXPECT_EQ(fk.XmitMode(), 0);
    EXPECT_EQ(fk.FuncKeyLabel2()[3][1], "  All");

    app->host.SetBellEnabled(true);
    Receive(ESC + "&k0d1C");  // a lower-case d is not the bell
    EXPECT_TRUE(app->host.BellEnabled());
    EXPECT_TRUE(app->settings.CapsLockMode());
    Receive(ESC + "&k0p0D");  // P: the program's caps lock, not the desktop's
    EXPECT_FALSE(app->host.BellEnabled());
    EXPECT_FALSE(app->settings.CapsLockMode());
    Receive(ESC + "&k5C");  // values not listed leave the mode
    EXPECT_FALSE(app->settings.CapsLockMode());

    mv::RawComm(comm).connection.Parity = "None";
    Receive(ESC + "&k0I");
    EXPECT_EQ(comm.connection().DataBits, "7");
    EXPECT_EQ(comm.connection().Parity, "Even");
    Receive(ESC + "&k2l2I");
    EXPECT_EQ(comm.connection().DataBits, "8");
    EXPECT_EQ(comm.connection().Parity, "None");
    EXPECT_TRUE(comm.connection().EchoMode);

    Receive(ESC + "&k0R");
    EXPECT_FALSE(comm.RemoteMode());
    comm.SetRemoteMode(true);
}

TEST_F(DialogueTest, StrapsAndTheEscapeTrace)
{
    auto& fk = app->fkeys;
    Receive(ESC + "&s1a1b1c1g1H");
    EXPECT_TRUE(app->keyboard.StrapA());
    EXPECT_TRUE(app->host.StrapB());
    EXPECT_TRUE(app->host.StrapC());
    EXPECT_TRUE(fk.StrapG());
    EXPECT_TRUE(fk.StrapH());
    Receive(ESC + "&s1D");  // strap D holds the inverse of what is sent
    EXPECT_FALSE(fk.StrapD());
    Receive(ESC + "&s0D");
    EXPECT_TRUE(fk.StrapD());

    const std::string trace = app->host.EscTraceFilePath();
    Receive(ESC + "&s1N");
    EXPECT_TRUE(app->shell.Files().FileNumberOpen(4));
    Receive(ESC + "&s1N");  // already open: reported, the trace goes on
    EXPECT_TRUE(app->shell.Files().FileNumberOpen(4));
    EXPECT_TRUE(std::filesystem::exists(trace));
    Receive(ESC + "&s0N");
    EXPECT_FALSE(app->shell.Files().FileNumberOpen(4));
    ASSERT_FALSE(app->output.PrintRequests().empty());
    EXPECT_EQ(app->output.PrintRequests().back().rfind("file ", 0), 0u);
    ASSERT_FALSE(app->output.HeadlessWindows().PrintedDocuments.empty());
    EXPECT_TRUE(std::filesystem::exists(trace));  // the trace itself stays
}

// The print runs once the pass has returned; what it prints is the trace as
// it was when the strap was cleared, even when the same sequence starts a
// new trace in the same file at once. Stops while no trace runs, however
// many, leave nothing behind and take nothing from the stop that follows.
TEST_F(DialogueTest, AStoppedEscapeTracePrintsWhatWasTracedBeforeTheStop)
{
    auto printed = [&](const std::string& stop, int idleStops) {
        TestApp t(50);
        t->shell.Files().MakeProgramFolders();
        t->comm.SetRemoteMode(true);
        auto feed = [&](const std::string& bytes) {
            t->comm.ReceiveFromLink(bytes);
            t->host.PollingCommBuffer();
        };
        for (int i = 0; i < idleStops; ++i)
            feed(ESC + "&s0N");
        EXPECT_TRUE(std::filesystem::is_empty(t.home() + "/temp")) << idleStops << " stops";
        const size_t before = t->output.PrintRequests().size();
        feed(ESC + "&s1N");
        feed("ab\rcd\r");
        feed(stop);
        std::vector<std::string> lines;
        for (const auto& doc : t->output.HeadlessWindows().PrintedDocuments)
            for (const auto& page : doc->pages)
                for (const std::string& line : page.Lines()) lines.push_back(line);
        // The copy the job printed is gone; the temp folder holds the trace.
        for (const auto& e : std::filesystem::directory_iterator(t.home() + "/temp"))
            EXPECT_EQ(e.path().extension(), ".txt") << e.path();
        EXPECT_EQ(t->output.PrintRequests().size(), before + 1);
        return lines;
    };
    const std::vector<std::string> alone = printed(ESC + "&s0N", 0);
    EXPECT_EQ(alone.size(), 2u);  // a record for each CR
    EXPECT_EQ(printed(ESC + "&s0n1N", 0), alone);
    EXPECT_EQ(printed(ESC + "&s0n1N", 300), alone);
}

TEST_F(DialogueTest, CursorAddressPrefixAndPrintOptions)
{
    struct Case {
        std::string body;
        int result;
        bool prefix;
    };
    for (const Case& c : {Case{"1C", 0, true}, Case{"0c", 0, false}, Case{"1 C", 0, true}, Case{"1+0C", -2, true}}) {
        SCOPED_TRACE(c.body);
        app->fkeys.SetXmitCursorAddress(false);
        const std::string seq = ESC + "&x" + c.body;
        EXPECT_EQ(app->host.EscTermConfig(Parsed(seq)), c.result == 0 ? mv::EscResult::Done : mv::EscResult::Refused);
        EXPECT_EQ(app->fkeys.XmitCursorAddress(), c.prefix && c.result == 0);
    }
    Receive(ESC + "%p2f1h200N");
    EXPECT_EQ(app->settings.PrintFontHeight(), 4);
    EXPECT_TRUE(app->output.PrintHeaderFlag());
    EXPECT_EQ(app->output.PrintCopies(), 99);
    Receive(ESC + "%p30f0N");
    EXPECT_EQ(app->settings.PrintFontHeight(), 24);
    EXPECT_EQ(app->output.PrintCopies(), 1);
}

TEST_F(DialogueTest, LineWidthResetsTheMargins)
{
    auto& m = app->mem;
    Receive(ESC + "&w132X");
    EXPECT_EQ(m.MaxDisplayWidth(), 132);
    EXPECT_EQ(m.RightMargin(), 131);
    m.SetMargins(5, m.RightMargin());
    Receive(ESC + "&wX");
    EXPECT_EQ(m.MaxDisplayWidth(), 200);
    EXPECT_EQ(m.LeftMargin(), 0);
    Receive(ESC + "&w80X");
    EXPECT_EQ(m.RightMargin(), 79);
    mv::RawMemory(m).ScreenChanged = false;
    mv::RawMemory(m).RowChanged[-1] = 0;
    const std::string repaint = ESC + "&wF";  // marked for the heartbeat's repaint
    app->host.EscDisplayWidth(Parsed(repaint));
    EXPECT_EQ(m.RowChanged()[-1], -1);
    EXPECT_TRUE(m.ScreenChanged());
}

TEST(LineWidth, AnyOtherWidthIsTwoHundredColumnsInAWindowThatStaysOnTheScreen)
{
    struct Case {
        const char* number;
        int columns;
    };
    const Case cases[] = {{"80", 80}, {"132", 132}, {"", 200}, {"100", 200}, {"500", 200}, {"200", 200}};
    for (int screenWidth : {800, 1024, 1280}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(screenWidth) + " " + c.number);
            TestApp t(60);
            t->shell.Files().MakeProgramFolders();
            RawRendering(t->render).ScreenWidth = screenWidth;
            RawRendering(t->render).ScreenHeight = screenWidth * 3 / 4;
            t->comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(new mv::RecordingTransport()); });
            t->shell.Form_Load();
            t->comm.SetRemoteMode(true);
            t->comm.ReceiveFromLink(ESC + "&w" + c.number + "X");
            t->host.PollingCommBuffer();
            const mv::Rendering& r = t->render;
            const double screen = screenWidth * static_cast<double>(r.TwipsPerPixelX());
            EXPECT_EQ(t->mem.MaxDisplayWidth(), c.columns);
            EXPECT_LE(r.Window().Width, screen);
            EXPECT_GE(r.Window().Left, 0);
            EXPECT_LE(r.Window().Left + r.Window().Width, screen);
            EXPECT_LE(r.VisibleCols(), c.columns);
        }
    }
}

TEST_F(DialogueTest, DeviceControlLoggingAndRecordMode)
{
    auto& out = app->output;
    out.SetRecordDestinations(0);
    Receive(ESC + "&p11C");  // no destination: logging stays off
    EXPECT_EQ(out.LogState(), 0);
    Receive(ESC + "&p5d11C");
    EXPECT_EQ(out.RecordDestinations(), 4);
    EXPECT_EQ(out.LogState(), 1);
    EXPECT_EQ(app->fkeys.FuncKeyLabel2()[1][3], "  File *");
    Receive(ESC + "&p3d12C");  // switches to top logging
    EXPECT_EQ(out.LogState(), 2);
    EXPECT_EQ(app->fkeys.FuncKeyLabel2()[2][3], "  Top*");
    Receive(ESC + "&p13C");
    EXPECT_EQ(out.LogState(), 0);
    Receive(ESC + "&p13C");  // already off: nothing
    EXPECT_EQ(out.LogState(), 0);

    Receive(ESC + "&p20C");  // no terminator given: record mode stays off
    EXPECT_EQ(out.RecordModeState(), 0);
    Receive(ESC + "&p4d6d20c13P");
    EXPECT_EQ(out.RecordDestinations(), 2);
    EXPECT_EQ(out.RecordTerminator(), 13);
    EXPECT_EQ(out.RecordModeState(), 2);
    EXPECT_TRUE(app->keyboard.KeyboardLocked());
    EXPECT_TRUE(app->shell.Files().FileNumberOpen(9));
}

TEST_F(DialogueTest, ColourSchemeNetworkTypeAndDump)
{
    auto& s = app->settings;
    Receive(ESC + "%xbobI");
    EXPECT_EQ(s.ColorIndex(), 12);
    EXPECT_EQ(s.InverseVideo(), -1);
    Receive(ESC + "%x w o b X");
    EXPECT_EQ(s.ColorIndex(), 5);
    EXPECT_EQ(s.InverseVideo(), 0);
    Receive(ESC + "%xpurpleI");
    EXPECT_EQ(s.ColorIndex(), 5);
    EXPECT_EQ(s.InverseVideo(), 0);

    Receive(ESC + "%c1N");
    EXPECT_EQ(app->comm.connection().NetworkType, 1);
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (advanced)");
    Receive(ESC + "%cN");
    EXPECT_EQ(app->comm.connection().NetworkType, 0);
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (standard)");

    EXPECT_EQ(app->host.EscDisplayDump(Parsed(ESC + "%d5s-3E")), mv::EscResult::Refused);
}

// The settings the host changes are saved once its burst has been read:
// the file is rewritten once, and ends as the changes one at a time leave it.
TEST(HostSettings, ABurstOfChangesRewritesTheSettingsFileOnceWithWhatEachAloneWouldLeave)
{
    std::vector<std::string> changes;
    for (int k = 0; k < 60; ++k) changes.push_back(ESC + (k % 2 ? "%xbobI" : "%x w o b X"));
    changes.push_back(ESC + "&f2k3Lxyz");  // a user key's definition is saved too
    changes.push_back(ESC + "%xbobX");
    struct Run {
        std::string file;
        int rewrites;
    };
    auto run = [&](bool oneReception) {
        TestApp t(50);
        t->shell.Files().MakeProgramFolders();
        const std::string file = t->settings.SettingsFileName();
        EXPECT_EQ(t->settings.CreateSettingsFile(file), 0);
        t->comm.SetRemoteMode(true);
        const int before = t->settings.KeyRewrites();
        std::string all;
        for (const std::string& c : changes) {
            if (oneReception) {
                all += c;
                continue;
            }
            t->comm.ReceiveFromLink(c);
            t->host.PollingCommBuffer();
        }
        if (oneReception) {
            t->comm.ReceiveFromLink(all);
            t->host.PollingCommBuffer();
        }
        const Run r{ReadFileBytes(file), t->settings.KeyRewrites() - before};
        // Outside the receive pass a change is written at once.
        t->settings.UpdateNewSetting("", 11);
        EXPECT_EQ(t->settings.KeyRewrites() - before, r.rewrites + 1);
        return r;
    };
    const Run alone = run(false);
    EXPECT_EQ(alone.rewrites, static_cast<int>(changes.size()));
    EXPECT_NE(alone.file.find("Color Index = 12\r\n"), std::string::npos);
    EXPECT_NE(alone.file.find("xyz"), std::string::npos);
    const Run burst = run(true);
    EXPECT_EQ(burst.rewrites, 1);
    // The key lines (after the header, which names each run's own folder).
    EXPECT_EQ(burst.file.substr(490), alone.file.substr(490));
}

TEST_F(DialogueTest, DumpRequestsInAStreamStartOneViewer)
{
    auto now = std::make_shared<double>(100.0);
    app->platform.SetClock([now] { return *now; });
    const std::string path = app.home() + "/temp/TxtBufs.txt";
    auto& opened = app->platform.openedFiles;
    Receive("row zero");
    std::string requests;
    for (int k = 0; k < 200; ++k)
        requests += ESC + "%d0s" + std::to_string(k % 3) + "E";
    Receive(requests);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
    // The file holds the last dump asked for.
    EXPECT_EQ(mvtest::ReadFileBytes(path), app->mem.DumpTextBuffers(0, 199 % 3));
    // Within the interval a dump only rewrites the file; after it, the next
    // dump starts a viewer again.
    *now += mv::DisplayMemory::DumpViewerInterval - 0.5;
    Receive(ESC + "%d0s0E");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(mvtest::ReadFileBytes(path), app->mem.DumpTextBuffers(0, 0));
    *now += 0.5;
    Receive(ESC + "%d0s1E");
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(mvtest::ReadFileBytes(path), app->mem.DumpTextBuffers(0, 1));
}

TEST_F(DialogueTest, FormsApplicationFlagAndProgramEnd)
{
    auto& host = app->host;
    Receive(ESC + "%k1U");
    EXPECT_TRUE(host.download.HostFormsAppActive());
    Receive(ESC + "%k2U");
    EXPECT_TRUE(host.download.HostFormsAppActive());
    Receive(ESC + "%k0U");
    EXPECT_FALSE(host.download.HostFormsAppActive());
    Receive(ESC + "%k 1 f 0F");  // N reads 10: no download
    EXPECT_FALSE(host.download.Active());

    int& ended = app->shell.HeadlessStartUpWindow.programEnds;
    ended = 0;
    Receive(ESC + "%k1U" + ESC + "%kE");  // ends even while the application runs
    EXPECT_FALSE(host.download.HostFormsAppActive());
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace mvtest
