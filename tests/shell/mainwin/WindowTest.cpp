// The main window in-process on the offscreen platform: its load leaves the
// heartbeat running and the terminal view in place; its close box is refused
// while a host forms application runs and otherwise ends the program.
#include "host/HostInputTestAccess.h"
#include "support/TestApp.h"
#include "display/DisplayMemoryTestAccess.h"

#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// The three tests share one path: a TestApp holds the program's objects, an MV built on it runs
// Form_Load, and the Terminal it then gives out is driven through its close box or its menu
// actions. Each result is read back from the program's own state, such as settings, display memory
// and timers, rather than from the widgets alone. EndProgram is replaced before the load, so
// ending the program only calls the test's function. Form_Load has to succeed before terminal() is
// used.
TEST(MainWindow, LoadsShowsAndClosesThroughItsUnloadStep)
{
    mvtest::TestApp app(60);
    int exitStatus = -1;
    mv::MV splash(*app, "");
    // The starting value -1 means that EndProgram has not been called, which tells a refused close
    // (still -1) from a completed one (0).
    splash.EndProgram = [&](int status) { exitStatus = status; };
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(app->host.reading.Timer().isActive());
    EXPECT_EQ(app->host.reading.Timer().interval(), 25);
    EXPECT_EQ(t->centralWidget(), t->view());
    EXPECT_FALSE(t->UndoCommand->isEnabled());
    const std::string settings = app.home() + "/config/default.mvd";
    EXPECT_TRUE(fs::exists(settings)) << "written back at load";

    // The handler is called directly instead of waiting for the timer. Stopping the timer first
    // keeps the event loop from running the same step again.
    app->shell.PictureInterval.stop();
    app->shell.PictureInterval_Timer();
    ASSERT_TRUE(t->isVisible());
    EXPECT_GE(app->shell.ActivationCount(), 1);

    // With the file written at load gone, its presence later shows whether a close saved the
    // settings: absent after the refusal, back after the accepted close.
    fs::remove(settings);
    app->host.download.SetHostFormsAppActive(true);
    EXPECT_FALSE(t->close());
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(app->platform.Headless().plainMessages.size(), 1u);
    EXPECT_EQ(exitStatus, -1);
    EXPECT_FALSE(fs::exists(settings));

    app->host.download.SetHostFormsAppActive(false);
    EXPECT_TRUE(t->close());
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_FALSE(app->host.reading.Timer().isActive());
    // Two closes were asked for but one unload is counted, so the refused close must stop before
    // the unload step.
    EXPECT_EQ(app->shell.UnloadCount(), 1);
}

TEST(MainWindow, HiddenReturnToTerminalModeCommandLeavesTheFormsMode)
{
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->ApplCmd, nullptr);
    EXPECT_TRUE(t->menuBar()->actions().contains(t->ApplCmd));
    EXPECT_EQ(t->ApplCmd->text(), "Return to Terminal &Mode");
    EXPECT_FALSE(t->ApplCmd->isVisible());
    app->formsInline.EnterPlexaMode();
    // Without this check the last expectation could pass even if the command did nothing.
    ASSERT_TRUE(app->formsInline.InTerminalFormsMode());
    t->ApplCmd->trigger();
    EXPECT_FALSE(app->formsInline.InTerminalFormsMode());
}

TEST(MainWindow, ScreenAndClearCommandsSitInTheirMenusWithTheirShortcuts)
{
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);

    // The captions include the ampersand, so the underlined letter is checked along with the
    // words.
    struct Item {
        QAction* action;
        QMenu* menu;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {t->ChangeFontSize, t->ScreenSelection, "Increase &Font Size", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {t->DecreaseFontSize, t->ScreenSelection, "&DecreaseFontSize", QKeySequence(Qt::CTRL | Qt::Key_F2)},
        {t->ChangeSizeMax, t->ScreenSelection, "&Max Screen", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {t->InvertColor, t->ScreenSelection, "&Invert Color", QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {t->ColorPrev, t->ScreenSelection, "&Previous Color", QKeySequence(Qt::CTRL | Qt::Key_F11)},
        {t->ColorNext, t->ScreenSelection, "&Next Color", QKeySequence(Qt::CTRL | Qt::Key_F12)},
        {t->ClearDisplay, t->EditMenu, "Clear Displa&y", QKeySequence(Qt::CTRL | Qt::Key_J)},
        {t->ClearLine, t->EditMenu, "Clear &Line", QKeySequence(Qt::CTRL | Qt::Key_K)},
    };
    EXPECT_EQ(t->ScreenSelection->title(), "&Screen");
    for (const Item& i : items) {
        ASSERT_NE(i.action, nullptr) << i.caption;
        EXPECT_TRUE(i.menu->actions().contains(i.action)) << i.caption;
        EXPECT_EQ(i.action->text(), i.caption);
        EXPECT_EQ(i.action->shortcut(), i.shortcut) << i.caption;
        EXPECT_TRUE(i.action->isEnabled()) << i.caption;
    }

    // The commands reach their procedures.
    mv::Settings& st = app->settings;
    const int color = st.ColorIndex();
    t->ColorNext->trigger();
    // The index wraps over 13 values: from 12, the next is (12 + 1) % 13 = 0. Stepping back must
    // then return to the start, whatever it was.
    EXPECT_EQ(st.ColorIndex(), (color + 1) % 13);
    t->ColorPrev->trigger();
    EXPECT_EQ(st.ColorIndex(), color);
    const int inverse = st.InverseVideo();
    t->InvertColor->trigger();
    EXPECT_NE(st.InverseVideo(), inverse);
    const int font = st.FontIndex();
    // Only a change and its reversal are checked, so the test does not depend on which way the
    // index moves.
    t->DecreaseFontSize->trigger();
    EXPECT_NE(st.FontIndex(), font);
    t->ChangeFontSize->trigger();
    EXPECT_EQ(st.FontIndex(), font);

    mv::DisplayMemory& m = app->mem;
    auto text = [&](int row) {
        // The row is copied and its trailing blanks and NULs dropped, so the comparison does not
        // depend on how the rest of the row is filled.
        std::string s = m.TextBuf1()[static_cast<size_t>(row)];
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
        return s;
    };
    mv::RawInput(app->host.input).SetWaiting("abcdef\r\nghijkl");
    app->host.PollingCommBuffer();
    // Columns count from 0: with the cursor at 2 in "ghijkl", columns 0 and 1 stay, which leaves
    // "gh".
    mv::RawMemory(m).CurCol = 2;
    t->ClearLine->trigger();
    EXPECT_EQ(text(m.CurMemRow()), "gh");
    // The memory row, screen row and column are set together to put the cursor on the "d" of
    // "abcdef", so clearing from there leaves "abc".
    mv::RawMemory(m).CurMemRow = m.FirstRow();
    mv::RawMemory(m).CurRow = 0;
    mv::RawMemory(m).CurCol = 3;
    t->ClearDisplay->trigger();
    EXPECT_EQ(text(m.FirstRow()), "abc");

    // While control characters go to the host, the twins without shortcut stand in.
    EXPECT_TRUE(t->ClearLine->isVisible());
    EXPECT_FALSE(t->ClearLine2->isVisible());
    st.SetControlCodesTransmitted(true);
    // The setting is changed directly here, so the window is told to redo its menus before their
    // state is read.
    app->shell.Window().MenusChanged();
    EXPECT_FALSE(t->ClearLine->isVisible());
    EXPECT_TRUE(t->ClearLine2->isVisible());
    EXPECT_TRUE(t->ClearDisplay2->isVisible());
    // A disabled action does not answer its shortcut, so the menu no longer takes Ctrl+J.
    EXPECT_FALSE(t->ClearDisplay->isEnabled());

    // The key-definition dialog's command is offered.
    EXPECT_TRUE(t->DefnFuncKeys->isEnabled());
    splash.Form_Unload();
}
