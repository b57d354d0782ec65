// The main window's load step, headless: the first load, the font limit by
// screen width, the window's placement, and what a hard reset redoes or keeps.
#include "comm/CommTestAccess.h"
#include "shell/ShellTestAccess.h"
#include "host/HostInputTestAccess.h"
#include "output/OutputTestAccess.h"
#include "settings/SettingsTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "display/RenderingTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

struct Loaded {
    explicit Loaded(int screenWidth = 1280, int screenHeight = 1024) : app(60)
    {
        app->shell.Files().MakeProgramFolders();
        RawRendering(app->render).ScreenWidth = screenWidth;
        RawRendering(app->render).ScreenHeight = screenHeight;
        app->comm.SetLinkOpener([this] {
            ++connects;
            return std::unique_ptr<mv::Transport>();
        });
    }
    // Writes the settings file the pointer names (the default one) with the
    // settings changed by edit.
    template <typename F>
    void StoreSettings(F edit)
    {
        mv::Settings& st = app->settings;
        st.SetDefaults();
        edit(st);
        ASSERT_EQ(st.CreateSettingsFile(st.DefaultSettingsFilePath()), 0);
        st.SetDefaults();
    }
    std::string SettingsPath() const { return app.home() + "/config/default.mvd"; }
    TestApp app;
    int connects = 0;
};

TEST(MainWindowLoad, FirstStartWithoutSettingsFileUsesDefaultsAndCreatesTheFiles)
{
    Loaded x;
    mv::App& a = *x.app;
    a.shell.Form_Load();

    EXPECT_EQ(a.shell.LoadCount(), 1);
    EXPECT_FALSE(a.shell.HardResetInProgress());
    EXPECT_TRUE(a.shell.HeartbeatEnabled());
    EXPECT_TRUE(fs::exists(x.SettingsPath()));
    EXPECT_TRUE(fs::exists(x.app.home() + "/config/default.mvx"));
    EXPECT_EQ(a.settings.SettingsFileName(), x.SettingsPath());
    EXPECT_EQ(a.settings.FontIndex(), 1);
    EXPECT_EQ(a.render.CellWidth(), 8);
    EXPECT_EQ(a.render.CellHeight(), 16);
    EXPECT_EQ(a.settings.ColorIndex(), 9);
    EXPECT_EQ(a.comm.connection().TelnetPort, 23);
    EXPECT_EQ(a.comm.connection().PhoneNumbers[0], "no modem/direct connect to host");
    EXPECT_EQ(a.fkeys.CurFuncPath(), 0);
    EXPECT_EQ(a.fkeys.FieldSeparator(), std::string(1, '\x1e'));
    EXPECT_TRUE(a.host.StrapB());
    EXPECT_TRUE(a.fkeys.StrapD());
    EXPECT_EQ(x.connects, 1) << "every load without a script connects";
    EXPECT_NE(a.host.download.PXTempFileNumber(), 0);
    EXPECT_TRUE(a.platform.errorWindows.empty());
    // Centred: the stored position is where the window was placed.
    const double screenW = 1280.0 * a.render.TwipsPerPixelX();
    EXPECT_DOUBLE_EQ(a.settings.LeftPosition(), (screenW - a.render.Window().Width) / 2);
    EXPECT_DOUBLE_EQ(a.render.Window().Left, a.settings.LeftPosition());
    EXPECT_DOUBLE_EQ(a.render.Window().Top, a.settings.TopPosition());
}

TEST(MainWindowLoad, FontSizeIsLimitedByTheScreenWidth)
{
    struct Case {
        int storedFont;
        int screenWidth;
        int font;
    } cases[] = {
        {3, 1280, 3}, {3, 1279, 2}, {3, 1024, 2}, {3, 1023, 1}, {3, 800, 1}, {3, 799, 0},
        {1, 799, 0},  {1, 800, 1},  {0, 1280, 0}, {2, 1024, 2},
    };
    for (const Case& c : cases) {
        Loaded x(c.screenWidth, 768);
        x.StoreSettings([&](mv::Settings& st) { st.SetFontIndex(c.storedFont); });
        x.app->shell.Form_Load();
        const mv::App& a = *x.app;
        EXPECT_EQ(a.settings.FontIndex(), c.font) << c.storedFont << " @ " << c.screenWidth;
        EXPECT_EQ(a.settings.SavedFontIndex(), c.font);
        const int heights[] = {12, 16, 20, 26};
        EXPECT_EQ(a.render.CellHeight(), heights[c.font]);
    }
}

TEST(MainWindowLoad, WindowPlacementFollowsTheStoredPosition)
{
    struct Case {
        const char* what;
        double left, top;
        bool centred;
    } cases[] = {
        {"none stored", -999, -999, true},
        {"both stored", 3000, 1500, false},
        {"only left missing", -999, 1500, false},
        {"only top missing", 3000, -999, false},
    };
    for (const Case& c : cases) {
        Loaded x;
        x.StoreSettings([&](mv::Settings& st) {
            st.SetWindowPlace(c.left, c.top);
        });
        const auto& moves = x.app->shell.HeadlessWindow.moves;
        x.app->shell.Form_Load();
        const mv::App& a = *x.app;
        ASSERT_EQ(moves.size(), 1u) << c.what;
        if (c.centred) {
            EXPECT_DOUBLE_EQ(moves[0].left, (1280.0 * 15 - a.render.Window().Width) / 2) << c.what;
            EXPECT_DOUBLE_EQ(moves[0].top, (1024.0 * 15 - a.render.Window().Height) / 2) << c.what;
        } else {
            EXPECT_DOUBLE_EQ(moves[0].left, c.left) << c.what;
            EXPECT_DOUBLE_EQ(moves[0].top, c.top) << c.what;
        }
        EXPECT_DOUBLE_EQ(a.settings.LeftPosition(), moves[0].left) << c.what;
    }
}

TEST(MainWindowLoad, StoredMaximizedWindowStartsMaximizedWithoutMoving)
{
    Loaded x;
    x.StoreSettings([](mv::Settings& st) {
        st.SetWindowMaximized(true);
        st.SetWindowPlace(3000, 1500);
    });
    const auto& moves = x.app->shell.HeadlessWindow.moves;
    const std::vector<int>& states = x.app->render.HeadlessView().states;
    x.app->shell.Form_Load();
    EXPECT_EQ(x.app->render.Window().WindowState, 2);
    EXPECT_EQ(states, std::vector<int>{2});
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(x.app->settings.WindowMaximized());
}

TEST(MainWindowLoad, HardResetRedoesTheSettingsAndMemoryAndKeepsTheWindowAndTables)
{
    Loaded x;
    mv::App& a = *x.app;
    x.StoreSettings([](mv::Settings& st) { mv::RawSettings(st).ColorIndex = 4; });
    a.shell.Form_Load();
    ASSERT_EQ(a.settings.ColorIndex(), 4);
    const double windowLeft = a.render.Window().Left, windowTop = a.render.Window().Top;
    const int screenRows = a.render.ScreenRows();

    // The file changes behind the session's back; the session changes
    // things without saving them.
    fs::remove(x.SettingsPath());
    x.StoreSettings([](mv::Settings& st) { mv::RawSettings(st).ColorIndex = 5; });
    a.mem.UpdateTextBuf("some text");
    // A sequence half received.
    mv::RawInput(a.host.input).SetWaiting("\x1b&d");
    a.host.PollingCommBuffer();
    ASSERT_TRUE(a.host.InEscSequence());
    mv::RawKeyboard(a.keyboard).KeyRemap[65] = "x";
    a.edit.SetHostTabStop(8, true);
    mv::RawSettings(a.settings).ColorIndex = 7;
    a.settings.SetWindowPlace(1234.5, 2345.5);  // the window was moved there
    RawRendering(a.render).ScreenWidth = 700;        // a later measurement
    a.settings.SetFontIndex(1);
    mv::RawShell(a.shell).ButtonFaceColor = 0x123456;     // first-load tables
    RawRendering(a.render).CornerPanel.Caption = "layout";
    a.host.download.SetHostFormsAppActive(true);
    mv::RawShell(a.shell).SystemMenuReduced = true;
    a.comm.SetAutoLF(true);
    mv::RawComm(a.comm).LocalEchoSuppressed = true;
    mv::RawComm(a.comm).ConvertOnTransmit = false;
    mv::RawComm(a.comm).NetInBuf = "late";
    a.output.SetRecordTerminator(4);
    mv::RawOutput(a.output).PrinterStatus = "U";
    a.output.SetRecordDestinations(5);
    mv::RawOutput(a.output).LogState = 1;
    mv::RawOutput(a.output).PrintFileName = "x.txt";
    mv::RawOutput(a.output).PrintMemoryFlag = false;
    a.output.SetPrintHeader(false);
    const size_t movesBefore = a.shell.HeadlessWindow.moves.size();

    a.shell.ResetHard_Click();

    // Redone.
    EXPECT_EQ(a.shell.LoadCount(), 2);
    EXPECT_EQ(a.mem.TextBuf1()[a.mem.CurMemRow()], "");
    EXPECT_EQ(a.mem.CurCol(), 0);
    EXPECT_EQ(a.mem.LastRow(), 0);
    EXPECT_EQ(a.host.EscSeqBuffer(), "");
    EXPECT_FALSE(a.host.InEscSequence());
    EXPECT_EQ(a.keyboard.KeyRemap()[65], "");
    EXPECT_FALSE(a.edit.HostTabStops()[8]);
    EXPECT_EQ(a.settings.ColorIndex(), 5) << "the file's value, not the session's";
    EXPECT_EQ(a.settings.FontIndex(), 0) << "the font limit uses the latest width";
    EXPECT_EQ(x.connects, 2);
    EXPECT_FALSE(a.host.download.HostFormsAppActive());
    EXPECT_FALSE(a.shell.SystemMenuReduced());
    EXPECT_FALSE(a.comm.AutoLF());
    EXPECT_FALSE(a.comm.LocalEchoSuppressed());
    EXPECT_TRUE(a.comm.ConvertOnTransmit());
    EXPECT_EQ(a.comm.NetInBuf(), "");
    EXPECT_EQ(a.output.RecordTerminator(), 0);
    EXPECT_EQ(a.output.PrinterStatus(), "S");
    EXPECT_EQ(a.output.RecordDestinations(), 2);
    EXPECT_EQ(a.fkeys.FuncKeyLabel2()[1][1], "Printer*");
    EXPECT_EQ(a.output.LogState(), 0);
    EXPECT_EQ(a.output.PrintFileName(), "");
    EXPECT_TRUE(a.output.PrintMemoryFlag());
    EXPECT_TRUE(a.output.PrintHeaderFlag());
    // Kept.
    EXPECT_EQ(a.shell.HeadlessWindow.moves.size(), movesBefore);
    EXPECT_DOUBLE_EQ(a.render.Window().Left, windowLeft);
    EXPECT_DOUBLE_EQ(a.render.Window().Top, windowTop);
    EXPECT_DOUBLE_EQ(a.settings.LeftPosition(), 1234) << "rounded, halves to even";
    EXPECT_DOUBLE_EQ(a.settings.TopPosition(), 2346);
    EXPECT_EQ(a.render.ScreenRows(), screenRows);
    EXPECT_EQ(a.shell.ButtonFaceColor(), 0x123456);
    EXPECT_EQ(a.render.CornerPanel().Caption, "layout");
    EXPECT_FALSE(a.shell.HardResetInProgress());
}

TEST(MainWindowLoad, ConnectionRuleKeepsTheScriptsOwnHost)
{
    struct Case {
        const char* scriptHost;
        const char* linkHost;
        bool connects;
    } cases[] = {
        {"", "", true},
        {"", "hpe3000", true},
        {"hpe3000", "hpe3000", false},
        {"hpe3000", "other", true},
        {"HPE3000", "hpe3000", true},  // exact comparison
    };
    for (const Case& c : cases) {
        Loaded x;
        x.app->shell.Form_Load();
        x.connects = 0;
        x.app->shell.ScriptConnectAddr = c.scriptHost;
        mv::RawComm(x.app->comm).RemoteHost = c.linkHost;
        x.app->shell.ResetHard_Click();
        EXPECT_EQ(x.connects, c.connects ? 1 : 0) << c.scriptHost << " / " << c.linkHost;
    }
}

TEST(MainWindowLoad, TicksDuringTheFirstLoadLeaveDisplayMemoryAlone)
{
    Loaded x;
    mv::App& a = *x.app;
    // The settings folder cannot be written: the load reports and goes on.
    fs::remove_all(x.app.home() + "/config");
    WriteFileBytes(x.app.home() + "/config", "not a folder");
    // The modal window lets the heartbeat run.
    struct TickingErrorWindow : mv::RecordingDesktop {
        explicit TickingErrorWindow(mv::App& app) : a(app) {}
        void ErrorWindow(const std::string& caption, const std::string& message,
                         const std::string& line) override
        {
            a.platform.errorWindows.push_back({caption, message, line});
            a.host.input.AppendLocal("tick text");
            a.shell.HeartbeatTick();
            ticks.push_back(a.host.TickCount());
        }
        mv::App& a;
        std::vector<int> ticks;
    } desktop(a);
    const std::vector<int>& ticksInErrorWindow = desktop.ticks;
    a.platform.SetDesktop(&desktop);
    a.shell.Form_Load();
    a.platform.SetDesktop(nullptr);

    // The pointer file cannot be made, then the settings file.
    ASSERT_GE(a.platform.errorWindows.size(), 2u);
    EXPECT_NE(a.platform.errorWindows[0].line.find("MakeDefaultFile"), std::string::npos);
    EXPECT_NE(a.platform.errorWindows[0].line.find(a.settings.PointerFilePath()), std::string::npos);
    EXPECT_NE(a.platform.errorWindows[1].line.find("CreateSettingsFile"), std::string::npos);
    EXPECT_NE(a.platform.errorWindows[1].line.find(a.settings.SettingsFileName()), std::string::npos);
    ASSERT_FALSE(ticksInErrorWindow.empty());
    EXPECT_EQ(ticksInErrorWindow[0], 0) << "no tick before display memory exists";
    EXPECT_EQ(a.shell.LoadCount(), 1) << "the load went on";
    const int ticks = a.host.TickCount();
    a.shell.HeartbeatTick();
    EXPECT_EQ(a.host.TickCount(), ticks + 1);
}

TEST(MainWindowLoad, LightColourIsMadeFromTheFaceWhenTheyMatch)
{
    EXPECT_EQ(mv::Shell::LightenColor(0x000000), 0x555555);
    EXPECT_EQ(mv::Shell::LightenColor(0xFFFFFF), 0xFFFFFF);
    // 0xC0 = 192: 192 + 21 = 213 (0xD5); 0x10 = 16: 16 + 79.67 -> 96 (0x60).
    EXPECT_EQ(mv::Shell::LightenColor(0x10C0C0), 0x60D5D5);

    Loaded x;
    mv::RecordingTerminalWindow& w = x.app->shell.HeadlessWindow;
    w.menuText = 0x000000;
    w.buttonFace = w.buttonHighlight = w.light3d = 0xC0C0C0;
    x.app->shell.Form_Load();
    EXPECT_EQ(x.app->shell.ButtonFaceColor(), 0xC0C0C0);
    EXPECT_EQ(x.app->shell.ButtonLightColor(), 0xD5D5D5);
}

} // namespace
} // namespace mvtest
