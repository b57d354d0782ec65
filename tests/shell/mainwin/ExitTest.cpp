// Exit, unload and the soft reset, headless.
#include "host/HostInputTestAccess.h"
#include "output/OutputTestAccess.h"
#include "settings/SettingsTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/SoundPort.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// Lines are separated by bare carriage returns, with none after the last. The test compares the
// whole text, so any change of wording or line break must be made here as well.
const char* const kWarning =
    "Please exit your application in a\r"
    "graceful manner. After you do that,\r"
    "you may close your Morvex session.\r"
    "___________________________\r"
    "\r"
    "Or, if you find you're stuck, press\r"
    "OK on this screen and then press\r"
    "hard reset on the terminal to clear\r"
    "this warning and try again.";

// A loaded program with two temporary files in place and no settings file, so that a test can tell
// from the disk alone whether an exit saved and tidied up.
struct Running {
    Running() : app(60)
    {
        // The folders come first: the two files below are written into the temp folder under the
        // program's home.
        app->shell.Files().MakeProgramFolders();
        app->shell.Form_Load();
        settingsPath = app->settings.SettingsFileName();
        fs::remove(settingsPath);  // every write after the load shows
        WriteFileBytes(temp("mvdebug.txt"), "trace");
        WriteFileBytes(temp("response.txt"), "reply");
    }
    std::string temp(const std::string& name) const { return app.home() + "/temp/" + name; }
    // Must stay declared before ended, whose initializer binds a reference into this app's shell;
    // members are initialized in order of declaration.
    TestApp app;
    std::string settingsPath;
    // The process's ends the start-up window's twin saw.
    int& ended = app->shell.HeadlessStartUpWindow.programEnds;
};

// Road 0 is the menu's exit and road 1 the unloading of the window. Both must show the same single
// warning and leave the settings, the temporary files and the program untouched.
TEST(MainWindowExit, RefusedWhileAHostFormsApplicationRuns)
{
    for (int road = 0; road < 2; ++road) {
        Running x;
        x.app->host.download.SetHostFormsAppActive(true);
        int cancel = 0;
        if (road == 0) x.app->shell.ExitTerminal_Click();
        else x.app->shell.Form_Unload(cancel);

        const auto& warnings = x.app->platform.Headless().plainMessages;
        ASSERT_EQ(warnings.size(), 1u) << road;
        EXPECT_EQ(warnings[0], std::string("Improper Exit Warning: ") + kWarning);
        // Only the unload takes the cancel argument, where a nonzero value means the window must
        // stay. On road 0 it keeps its initial 0.
        if (road == 1) {
            EXPECT_NE(cancel, 0);
        }
        EXPECT_EQ(x.ended, 0);
        EXPECT_FALSE(fs::exists(x.settingsPath)) << "settings not written";
        EXPECT_TRUE(fs::exists(x.temp("mvdebug.txt"))) << "temporary files stay";
        EXPECT_FALSE(x.app->shell.ShutDownDone());

        // After a hard reset the exit goes ahead.
        x.app->shell.ResetHard_Click();
        // Clears the file in case the reset wrote one, so the file found below must come from the
        // exit. Removing a file that does not exist is no error.
        fs::remove(x.settingsPath);
        x.app->shell.ExitTerminal_Click();
        EXPECT_EQ(x.ended, 1);
        EXPECT_TRUE(fs::exists(x.settingsPath));
    }
}

// CloseBox and UnloadAgain begin alike, with an unload. They differ in the second round, where
// UnloadAgain also tries the menu's exit.
TEST(MainWindowExit, EveryRoadSavesTheSettingsOnceAndTidiesUp)
{
    enum Road { Menu, CloseBox, UnloadAgain };
    for (Road road : {Menu, CloseBox, UnloadAgain}) {
        Running x;
        mv::Shell& shell = x.app->shell;
        auto port = std::make_unique<mv::RecordingSoundPort>();
        // The port is about to be moved into the app, so a plain pointer is kept for reading its
        // calls. It owns nothing and is valid only while the app holds the port.
        const mv::RecordingSoundPort* sound = port.get();
        x.app->formsInline.SetSoundPort(std::move(port));
        std::string scratch;
        // A nonzero result means the name was made; scratch then holds the path of a third file
        // the exit has to delete.
        ASSERT_NE(shell.Files().MakeTempFileName("zz", scratch), 0);
        if (road == Menu) {
            shell.ExitTerminal_Click();
        } else {
            int cancel = 0;
            shell.Form_Unload(cancel);
            EXPECT_EQ(cancel, 0);
        }
        ASSERT_TRUE(fs::exists(x.settingsPath)) << road;
        EXPECT_EQ(x.ended, 1) << road;
        EXPECT_EQ(shell.UnloadCount(), 1);
        EXPECT_TRUE(shell.ShutDownDone());
        EXPECT_FALSE(fs::exists(x.temp("mvdebug.txt")));
        EXPECT_FALSE(fs::exists(x.temp("response.txt")));
        EXPECT_FALSE(fs::exists(scratch));
        // The whole list is compared, so an extra call or the opposite order fails too.
        EXPECT_EQ(sound->Calls, (std::vector<std::string>{"Close MID", "Close WAV"})) << "the sound devices stop";

        // A second road out (the start-up window unloading the main window,
        // a second close) neither saves again nor ends twice.
        fs::remove(x.settingsPath);
        // With the settings file gone, a second save would show as its return, and a second end
        // would raise the count from 1 to 2.
        int cancel = 0;
        shell.Form_Unload(cancel);
        shell.UnloadMainWindow();
        if (road == UnloadAgain) shell.ExitTerminal_Click();
        EXPECT_FALSE(fs::exists(x.settingsPath)) << road;
        EXPECT_EQ(x.ended, 1) << road;
    }
}

// Colour 3 is in force when the configuration is saved and 11 when the program exits, and the file
// must hold 3.
TEST(MainWindowExit, HostsTemporaryConfigurationIsNotSaved)
{
    Running x;
    mv::Settings& st = x.app->settings;
    mv::RawSettings(st).ColorIndex = 3;
    st.SaveTermConfig(1);  // the host saves the configuration ...
    mv::RawSettings(st).ColorIndex = 11;    // ... and changes it for a while
    x.app->shell.ExitTerminal_Click();

    // Set to a third value first, so that neither 3 nor 11 can be left over in memory: a 3
    // afterwards must have come from the file.
    mv::RawSettings(st).ColorIndex = 0;
    ASSERT_EQ(st.ReadSettingsFile(x.settingsPath), 0);
    EXPECT_EQ(st.ColorIndex(), 3);
}

// A loaded program with a recording link attached, so that a test can check exactly which bytes a
// soft reset transmits.
struct SoftReset : ::testing::Test {
    SoftReset() : app(60)
    {
        app->shell.Files().MakeProgramFolders();
        app->shell.Form_Load();
        auto t = std::make_unique<mv::RecordingTransport>();
        // Taken before the move, since the app owns the transport afterwards; the pointer is good
        // only as long as the link stays attached.
        link = t.get();
        app->comm.AttachLink(std::move(t));
    }
    TestApp app;
    mv::RecordingTransport* link = nullptr;
};

// Sets up a recording to disk by hand: the mode, its destination, the open capture file and the
// marked key label. The reset must undo all of it, deleting the file and not just closing it.
TEST_F(SoftReset, RecordModeToDiskIsDiscarded)
{
    mv::Output& out = app->output;
    mv::RawOutput(out).RecordModeState = 1;
    out.SetRecordDestinations(4);
    ASSERT_EQ(app->shell.Files().OpenFileNumber(mv::Output::DiskCaptureNumber, out.DiskCapturePath(),
                                        mv::FileMode::Output), 0);
    // The label carries a star while the mode is on. The reset must remove the star together with
    // the blank before it, but keep the two leading blanks.
    app->fkeys.SetCaption(2, 2, 1, "  Mode *");
    const int bells = app->platform.beepCount;

    app->shell.ResetSoft_Click();

    EXPECT_EQ(out.RecordModeState(), 0);
    EXPECT_EQ(out.RecordTerminator(), 0);
    EXPECT_FALSE(app->shell.Files().FileNumberOpen(mv::Output::DiskCaptureNumber));
    EXPECT_FALSE(fs::exists(out.DiskCapturePath()));
    EXPECT_EQ(app->fkeys.FuncKeyLabel2()[2][1], "  Mode");
    // No XOFF was outstanding, so there is nothing to release; the next test covers the case where
    // one was.
    EXPECT_EQ(link->sent, "") << "nothing transmitted";
    EXPECT_EQ(app->platform.beepCount, bells + 1);
}

TEST_F(SoftReset, ReleasesTheHostsDC3AndDropsWhatWaits)
{
    // A sequence half received.
    mv::RawInput(app->host.input).SetWaiting("\x1b&a1");
    // The poll takes in the four characters, but the sequence has no final character yet, so the
    // parser stops in the middle of it. The checks below confirm that before the reset is tried.
    app->host.PollingCommBuffer();
    ASSERT_TRUE(app->host.InEscSequence());
    ASSERT_EQ(app->host.EscSeqBuffer(), "\x1b&a1");
    mv::RawInput(app->host.input).SetXoffSent(true);
    app->host.Replies.MarkHostBusy();
    app->host.Replies.SetReply("reply");
    // Set after the poll, so this text is still unread when the reset comes and must be dropped,
    // not processed.
    mv::RawInput(app->host.input).SetWaiting("pending");
    mv::RawFunctionKeys(app->fkeys).PendingFuncKey = 4;
    mv::RawFunctionKeys(app->fkeys).UserKeyAwaitingHost = true;
    app->keyboard.SetKeyboardLocked(true);
    app->render.SetVScrollEnabled(false);
    mv::RawFunctionKeys(app->fkeys).DisplayFunctions = true;

    app->shell.ResetSoft_Click();

    // Exactly one XON (DC1, hex 11) goes out, answering the XOFF marked as sent. The prepared
    // reply must not be transmitted with it.
    EXPECT_EQ(link->sent, "\x11");
    EXPECT_FALSE(app->host.input.XoffSent());
    EXPECT_TRUE(app->host.Replies.DC1Received());
    EXPECT_EQ(app->host.Replies.BlockBuffer(), "");
    EXPECT_TRUE(app->host.input.Waiting().empty());
    EXPECT_EQ(app->host.EscSeqBuffer(), "");
    EXPECT_FALSE(app->host.InEscSequence());
    EXPECT_EQ(app->host.EscBytesPending(), 0);
    // No pending key is marked by -1, not by 0.
    EXPECT_EQ(app->fkeys.PendingFuncKey(), -1);
    EXPECT_FALSE(app->fkeys.UserKeyAwaitingHost());
    EXPECT_FALSE(app->keyboard.KeyboardLocked());
    EXPECT_TRUE(app->render.TermVScroll().Enabled);
    EXPECT_FALSE(app->fkeys.DisplayFunctions());
}

// In these cases 0 is a hidden cursor, and insert mode exchanges shapes 1 and 2. With insert on,
// shape 0 and saved 2 end as 1 and 1: the saved 2 turns back into 1, and the hidden cursor takes
// that value. With insert off nothing is exchanged, so a block cursor of 2 and 2 stays.
TEST_F(SoftReset, CursorReturnsToItsNormalShapeWithInsertModeOff)
{
    struct Case {
        const char* what;
        bool insert;
        int shape, saved;
        int shapeAfter, savedAfter;
    } cases[] = {
        {"insert on, cursor shown", true, 2, 2, 1, 1},
        {"insert on, cursor hidden by the host", true, 0, 2, 1, 1},
        {"insert off, cursor hidden", false, 0, 1, 1, 1},
        {"insert off, block cursor kept", false, 2, 2, 2, 2},
        {"insert on, shapes out of step: each swaps", true, 2, 1, 1, 2},
    };
    // One app serves all the cases, so each sets the insert mode and both shapes before the reset.
    for (const Case& c : cases) {
        app->keyboard.SetInsertMode(c.insert);
        app->settings.SetDrawnCursorShape(c.shape);
        mv::RawSettings(app->settings).SavedCursorShape = c.saved;
        app->shell.ResetSoft_Click();
        EXPECT_FALSE(app->keyboard.InsertMode()) << c.what;
        EXPECT_EQ(app->settings.CursorShape(), c.shapeAfter) << c.what;
        EXPECT_EQ(app->settings.SavedCursorShape(), c.savedAfter) << c.what;
    }
}

// Names are compared after cleaning, and upper and lower case count as different. "Max imize" is
// cut to "Max" and "restore" has a small first letter, so both stay. Items that stay keep their
// original text, and the empty separator stays too.
TEST(SystemMenu, ReductionRemovesRestoreSizeAndMaximize)
{
    const std::vector<std::string> standard = {"&Restore", "&Move", "&Size", "Mi&nimize",
                                               "Ma&ximize", "", "&Close\tAlt+F4"};
    EXPECT_EQ(mv::Shell::ReduceSystemMenu(standard),
              (std::vector<std::string>{"&Move", "Mi&nimize", "", "&Close\tAlt+F4"}));
    // Cleaning: blanks trimmed, cut at a blank or tab, then letters only.
    EXPECT_EQ(mv::Shell::ReduceSystemMenu({"  Re&store  ", "Size\tCtrl+S", "Max imize", "restore"}),
              (std::vector<std::string>{"Max imize", "restore"}));

    TestApp app(60);
    int& changes = app->shell.HeadlessWindow.systemMenuChanges;
    // Starts the count from zero, so only the calls below are counted.
    changes = 0;
    // Action 1 reduces the menu and action 2 puts it back. Action 3 must not touch it, which is
    // why three calls make two changes.
    app->shell.AdjustSystemMenu(1);
    EXPECT_TRUE(app->shell.SystemMenuReduced());
    app->shell.AdjustSystemMenu(3);
    EXPECT_TRUE(app->shell.SystemMenuReduced()) << "other actions do nothing";
    app->shell.AdjustSystemMenu(2);
    EXPECT_FALSE(app->shell.SystemMenuReduced());
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace mvtest
