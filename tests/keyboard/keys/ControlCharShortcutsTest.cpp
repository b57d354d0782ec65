// The main window's control-character commands: shortcuts set while control
// characters are processed locally, cleared while they are transmitted.

#include "host/HostInputTestAccess.h"
#include "support/ShownTerminal.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks who gets the Ctrl keys: the window's commands while control characters are processed
// locally, the host while they are transmitted. One setting, ControlCodeFlag, decides; it changes
// through the XmitCntlChar and ProcessCntlChar actions or by reading the settings file, and
// shortcuts and check marks follow it. Some commands have a twin action without a shortcut that
// takes their place in the menu while control characters are transmitted. The later cases use a
// shown window with a recording link, so that key presses can be compared with the bytes sent.
TEST(ControlCharShortcuts, SwitchWithTheModeAndFollowTheStoredSetting)
{
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    // An empty handler, so that the program's own ending cannot act on the test process.
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    const std::pair<QAction*, QKeySequence> items[] = {
        {t->SubsysBreak, QKeySequence("Ctrl+Y")},
        {t->LineDrawingOn, QKeySequence("Ctrl+N")},
        {t->LineDrawingOff, QKeySequence("Ctrl+O")},
        {t->XmitCntlChar, QKeySequence("Ctrl+T")},
        {t->UndoCommand, QKeySequence("Ctrl+Z")},
    };
    for (const auto& [a, keys] : items) EXPECT_EQ(a->shortcut(), keys) << a->text().toStdString();
    EXPECT_TRUE(t->ProcessCntlChar->isChecked());
    EXPECT_EQ(t->ProcessCntlChar->shortcut(), QKeySequence("Ctrl+Shift+F12"));

    t->XmitCntlChar->trigger();
    // The list includes Ctrl+T of XmitCntlChar itself: once the mode is on, that key has to be
    // free for the host too.
    for (const auto& [a, keys] : items) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    EXPECT_TRUE(t->XmitCntlChar->isChecked());
    EXPECT_FALSE(t->ProcessCntlChar->isChecked());
    EXPECT_TRUE(app->settings.ControlCodeFlag());

    // The settings file now holds the mode; reading it applies it again.
    app->settings.SetControlCodesTransmitted(false);
    // The flag was just set back to false in memory, so the true seen after this read can only
    // come from the file.
    app->settings.ReadSettingsFile(app->settings.SettingsFileName());
    EXPECT_TRUE(app->settings.ControlCodeFlag());
    EXPECT_TRUE(t->SubsysBreak->shortcut().isEmpty());

    t->ProcessCntlChar->trigger();
    for (const auto& [a, keys] : items) EXPECT_EQ(a->shortcut(), keys) << a->text().toStdString();
    EXPECT_FALSE(app->settings.ControlCodeFlag());
}

// The main window shown, with a recording link: the Ctrl+letter keys go
// through the window system's shortcut handling.
struct ShownTerminal : mvtest::ShownTerminal {
    void ctrl(Qt::Key key) { QTest::keyClick(t->view()->TerminalWindow(), key, Qt::ControlModifier); }
};

TEST(ControlCharShortcuts, TwinnedCtrlLettersRunTheirCommandLocallyAndReachTheHostWhenTransmitted)
{
    struct Case {
        Qt::Key key;
        // The control code is the letter's place in the alphabet: P is the 16th letter, so Ctrl+P
        // is 16.
        char code;
        // Pointers to members let one table serve every check: the action is looked up on the
        // window under test with w.t->*c.item.
        QAction* mv::Terminal::*item;
        QAction* mv::Terminal::*twin;
    } const cases[] = {
        {Qt::Key_P, 16, &mv::Terminal::Print1, &mv::Terminal::Print2},
        {Qt::Key_H, 8, &mv::Terminal::HomeCursor, &mv::Terminal::HomeCursor2},
        {Qt::Key_J, 10, &mv::Terminal::ClearDisplay, &mv::Terminal::ClearDisplay2},
        {Qt::Key_K, 11, &mv::Terminal::ClearLine, &mv::Terminal::ClearLine2},
    };
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t);
    // Qt matches shortcuts only for the active window, so without this the key presses below would
    // show nothing.
    ASSERT_TRUE(w.active);
    mv::App& app = *w.app;

    // Processed locally: the command runs and nothing reaches the host.
    const int dialogs = app.output.HeadlessWindows().printDialogs;
    w.ctrl(Qt::Key_P);
    // Compared with the count taken before the key press, so dialogs counted earlier do not
    // matter.
    EXPECT_EQ(app.output.HeadlessWindows().printDialogs, dialogs + 1);
    // Two lines of host text move the cursor to row 1; from row 0 the effect of Ctrl+H on the row
    // could not be seen.
    mv::RawInput(app.host.input).SetWaiting("abc\r\ndefgh");
    app.host.PollingCommBuffer();
    ASSERT_EQ(app.mem.CurRow(), 1);
    w.ctrl(Qt::Key_H);
    EXPECT_EQ(app.mem.CurRow(), 0);
    EXPECT_EQ(app.mem.CurCol(), app.mem.LeftMargin());
    EXPECT_EQ(w.link->sent, "");
    for (const Case& c : cases) {
        EXPECT_TRUE((w.t->*c.item)->isVisible()) << c.code;
        EXPECT_FALSE((w.t->*c.twin)->isVisible()) << c.code;
        EXPECT_FALSE((w.t->*c.twin)->isEnabled()) << c.code;
    }

    // Transmitted: each key reaches the host as its control code, and the
    // twins without shortcut offer the commands.
    w.t->XmitCntlChar->trigger();
    ASSERT_TRUE(app.settings.ControlCodeFlag());
    for (const Case& c : cases) {
        // Emptied for each key, so the comparison sees the one byte of this key and not those of
        // earlier rounds.
        w.link->sent.clear();
        w.ctrl(c.key);
        EXPECT_EQ(w.link->sent, std::string(1, c.code)) << c.code;
        EXPECT_FALSE((w.t->*c.item)->isVisible()) << c.code;
        EXPECT_TRUE((w.t->*c.twin)->isVisible()) << c.code;
        EXPECT_TRUE((w.t->*c.twin)->isEnabled()) << c.code;
        EXPECT_EQ((w.t->*c.twin)->text(), (w.t->*c.item)->text()) << c.code;
        EXPECT_TRUE((w.t->*c.twin)->shortcut().isEmpty()) << c.code;
    }
    // Ctrl+P was pressed again in the loop above, yet the count has not moved: the key went to the
    // host and did not also print.
    EXPECT_EQ(app.output.HeadlessWindows().printDialogs, dialogs + 1);

    // The twin runs the same command.
    w.t->Print2->trigger();
    EXPECT_EQ(app.output.HeadlessWindows().printDialogs, dialogs + 2);
    // Moves the cursor off the margin, so that the twin's homing has something to change.
    mv::RawMemory(app.mem).CurCol = 3;
    w.t->HomeCursor2->trigger();
    EXPECT_EQ(app.mem.CurCol(), app.mem.LeftMargin());
}

TEST(ControlCharShortcuts, KeysWithoutCtrlOrAltGoToTheTerminalBeforeAnyShortcutSearch)
{
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t);
    ASSERT_TRUE(w.active);
    // What lets the terminal claim them: no shortcut of the window's does
    // without Ctrl, Alt or Meta (the menu bar's letters are Alt's).
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // A key sequence can hold several key strokes, so every stroke is checked for a chord
    // modifier, not just the first. Actions without a shortcut add nothing to check.
    for (QAction* a : w.t->findChildren<QAction*>())
        for (const QKeySequence& s : a->shortcuts())
            for (int i = 0; i < s.count(); ++i)
                EXPECT_TRUE(s[i].keyboardModifiers() & chords) << a->text().toStdString();

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        // Whether the terminal takes the key ahead of the shortcuts. Shift and the keypad flag are
        // not chords, so those keys are claimed; Ctrl and Alt combinations are left to the window.
        bool claimed;
    } const cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},         {Qt::Key_A, Qt::ShiftModifier, "A", true},
        {Qt::Key_F5, Qt::NoModifier, "", true},         {Qt::Key_Return, Qt::KeypadModifier, "\r", true},
        {Qt::Key_P, Qt::ControlModifier, "\x10", false}, {Qt::Key_F, Qt::AltModifier, "f", false},
        {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, "", false},
    };
    for (const Case& c : cases) {
        // Qt offers a key to the widget with this event before it searches the shortcuts, and
        // accepting it turns the key into an ordinary key press. The event starts out ignored, so
        // an accepted one was claimed by the terminal.
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::sendEvent(w.t->view()->TerminalWindow(), &e);
        EXPECT_EQ(e.isAccepted(), c.claimed) << c.key << " " << c.mods.toInt();
    }
    // Claimed, a key still reaches the host as typed.
    QTest::keyClicks(w.t->view()->TerminalWindow(), "Ab1");
    EXPECT_EQ(w.link->sent, "Ab1");
}

TEST(ControlCharShortcuts, MenusHoldTheirCaptionsInOrder)
{
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t);
    auto captions = [](QMenu* menu) {
        std::vector<std::string> out;
        // Hidden actions are listed too, so both a command and its twin appear whatever the mode
        // is.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out.push_back(a->text().toStdString());
        return out;
    };
    // Every command with a Ctrl shortcut stands right before its twin; the
    // Edit menu's commands come in this order.
    const std::vector<std::string> editOrder = {"&Undo",  "Cu&t",  "&Copy", "&Paste", "Select &All",
                                                "&Find...", "&Do Same Find Again", "&Replace", "&Home",
                                                "Clear Displa&y", "Clear &Line"};
    // Neighbours with the same caption are folded into one, which removes a twin only when it
    // directly follows its command. A twin placed elsewhere would stay as an extra entry and fail
    // the comparison.
    std::vector<std::string> seen;
    for (const std::string& c : captions(w.t->EditMenu))
        if (seen.empty() || seen.back() != c) seen.push_back(c);
    EXPECT_EQ(seen, editOrder);

    const std::vector<std::string> file = captions(w.t->FileMenu);
    // Two entries, the command and its twin; they share the caption, so only one of them should be
    // visible at a time.
    EXPECT_EQ(std::count(file.begin(), file.end(), "&Print..."), 2);
    EXPECT_EQ(w.t->DefnFuncKeys->text(), "Define &Function Keys...");
    EXPECT_EQ(w.t->SendBreak->text(), "Send &Break");
    EXPECT_TRUE(w.t->ConnectionMenu->actions().contains(w.t->SendBreak));
    // No two entries of the Terminal menu share an access key.
    std::set<QChar> keys;
    for (QAction* a : w.t->TerminalMenu->actions()) {
        const QString text = a->text();
        const qsizetype amp = text.indexOf('&');
        // Skips separators, captions without an access key, and a caption ending in "&", where
        // reading the next character would run past the end.
        if (a->isSeparator() || amp < 0 || amp + 1 >= text.size()) continue;
        // insert reports false in second when the key is already in the set. Lower case makes "&B"
        // and "&b" count as the same key.
        EXPECT_TRUE(keys.insert(text.at(amp + 1).toLower()).second) << text.toStdString();
    }
}

} // namespace
