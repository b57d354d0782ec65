// What each key sends, shows and calls, by mode, straps and settings.

#include "KeyboardFixture.h"
#include "edit/EditTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"
#include "output/OutputTestAccess.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kbtest;

namespace {

const std::string ESC = "\x1b";

struct Case {
    const char* name;
    std::function<void(KeyTerm&)> setup;
    std::vector<KeyInput> keys;
    std::string sent;       // bytes through the link
    std::string line0;      // window line 0 afterwards
    int bells;
    std::function<void(KeyTerm&)> check;  // anything else the row is about
};

TEST(KeyDispatch, KeysByModeStrapsAndSettings)
{
    using mv::App;
    static const auto local = [](KeyTerm& t) { t.app().comm.SetRemoteMode(false); };
    auto remapHome = [](KeyTerm& t) {
        t.feed(ESC + "%f36k4LWORD");
        ASSERT_EQ(t.app().keyboard.KeyRemap()[36], "WORD\r");
    };
    auto none = [](KeyTerm&) {};
    const Case cases[] = {
        {"character mode: typed character goes out, the host echoes", none, {Char('a')}, "a", "", 0, nullptr},
        {"character mode with Telnet local echo: sent and shown",
         [](KeyTerm& t) { t.telnetEcho(); }, {Char('a')}, "a", "a", 0, nullptr},
        {"Return with echo and auto line feed: CR NUL LF out, CR LF shown",
         [](KeyTerm& t) {
             t.telnetEcho();
             t.app().comm.SetAutoLF(true);
         },
         {Char('x'), Return()}, std::string("x\r\0\n", 4), "x", 0,
         [](KeyTerm& t) { EXPECT_EQ(t.app().mem.CurRow(), 1); }},
        {"caps-only mode upper-cases letters only",
         [](KeyTerm& t) { t.app().settings.SetCapsLockMode(true); }, {Char('q'), Key(mv::vk::Punctuation, 0, 0xE9)},
         "Q\xE9", "", 0, nullptr},
        {"strap A: Up sends ESC A, the cursor stays",
         [](KeyTerm& t) {
             t.app().keyboard.SetStrapA(true);
             t.feed("\r\n\r\n");
         },
         {Key(mv::vk::Up)}, ESC + "A", "", 0, [](KeyTerm& t) { EXPECT_EQ(t.app().mem.CurRow(), 2); }},
        {"strap A: Shift+Tab sends ESC i, no TAB follows",
         [](KeyTerm& t) { t.app().keyboard.SetStrapA(true); }, {Tab(1)}, ESC + "i", "", 0, nullptr},
        {"strap A: plain Tab sends one TAB", [](KeyTerm& t) { t.app().keyboard.SetStrapA(true); }, {Tab()}, "\t", "", 0,
         nullptr},
        {"strap A: Delete sends ESC P, Shift+Delete ESC M, plain Insert release ESC Q",
         [](KeyTerm& t) { t.app().keyboard.SetStrapA(true); },
         {Key(mv::vk::Delete), Key(mv::vk::Delete, 1), Key(mv::vk::Insert)}, ESC + "P" + ESC + "M" + ESC + "Q", "", 0,
         nullptr},
        {"no strap A: Shift+Tab is a back tab only",
         [](KeyTerm& t) {
             t.feed("abcdefghijk");
             local(t);
         },
         {Tab(1)}, "", "abcdefghijk", 0, [](KeyTerm& t) {
             EXPECT_EQ(t.app().mem.CurCol(), 0);  // no tab stops: back to the margin
             EXPECT_FALSE(t.app().keyboard.SwallowNextKeyPress());
         }},
        {"remapped Home over Telnet with echo and auto line feed, Shift held",
         [&](KeyTerm& t) {
             remapHome(t);
             t.telnetEcho();
             t.app().comm.SetAutoLF(true);
         },
         {Key(mv::vk::Home, 1)}, std::string("WORD\r\0\n", 7), "WORD", 0,
         [](KeyTerm& t) { EXPECT_EQ(t.app().mem.CurRow(), 1); }},
        {"remapped Home over a serial link: sent, not shown",
         [&](KeyTerm& t) {
             remapHome(t);
             t.link->serial = true;
         },
         {Key(mv::vk::Home)}, "WORD\r", "", 0, nullptr},
        {"remapped Home ignores the keyboard lock",
         [&](KeyTerm& t) {
             remapHome(t);
             t.app().keyboard.SetKeyboardLocked(true);
         },
         {Key(mv::vk::Home)}, "WORD\r", "", 0, nullptr},
        {"remapped Home in local mode is shown",
         [&](KeyTerm& t) {
             remapHome(t);
             local(t);
         },
         {Key(mv::vk::Home)}, "", "WORD", 0, nullptr},
        {"locked keyboard: a character rings once and goes nowhere",
         [](KeyTerm& t) { t.app().keyboard.SetKeyboardLocked(true); }, {Char('a'), Key(mv::vk::Up)}, "", "", 1,
         nullptr},
        {"record mode: letters ring and are typed; Return sends CR and locks; then keys ring",
         [](KeyTerm& t) { mv::RawOutput(t.app().output).RecordModeState = 1; }, {Char('x'), Return(), Char('y')}, "x\r", "", 4,
         [](KeyTerm& t) {
             EXPECT_EQ(t.app().output.RecordModeState(), 2);
             EXPECT_TRUE(t.app().keyboard.KeyboardLocked());
         }},
        {"record mode with Enter as the main key: Return only rings",
         [](KeyTerm& t) {
             mv::RawOutput(t.app().output).RecordModeState = 1;
             t.app().settings.SetKeyboardEnterKey(1);
         },
         {Return()}, "", "", 2, [](KeyTerm& t) { EXPECT_EQ(t.app().output.RecordModeState(), 1); }},
        {"Smart Return in block mode without auto line feed runs the block Enter",
         [](KeyTerm& t) {
             t.app().settings.SetSmartReturnMode(true);
             mv::RawFunctionKeys(t.app().fkeys).XmitMode = 4;
             t.feed("abc");
         },
         {Return()}, "", "abc", 0, [](KeyTerm& t) {
             EXPECT_TRUE(t.app().keyboard.KeyboardLocked());
             EXPECT_EQ(t.app().mem.CurCol(), 3);
         }},
        {"Smart Return in block mode with auto line feed types CR LF locally",
         [](KeyTerm& t) {
             t.app().settings.SetSmartReturnMode(true);
             mv::RawFunctionKeys(t.app().fkeys).XmitMode = 4;
             t.app().comm.SetAutoLF(true);
         },
         {Return()}, "", "", 0, [](KeyTerm& t) {
             EXPECT_EQ(t.app().mem.CurRow(), 1);
             EXPECT_FALSE(t.app().keyboard.KeyboardLocked());
         }},
        {"keypad Enter as Tab: TAB typed; the main Enter stays Return",
         [](KeyTerm& t) { t.app().settings.SetNumpadEnterKey(2); }, {KeypadEnter(), Return()}, "\t\r", "", 0, nullptr},
        {"keypad Enter as Tab under strap A sends TAB through the editing-key path",
         [](KeyTerm& t) {
             t.app().settings.SetNumpadEnterKey(2);
             t.app().keyboard.SetStrapA(true);
             t.app().host.Replies.SetReply("waiting");
         },
         {KeypadEnter()}, "\t", "", 0, [](KeyTerm& t) { EXPECT_EQ(t.app().host.Replies.BlockBuffer(), "waiting"); }},
        {"keypad Enter as Enter runs the Enter function; without the setting it is Return",
         [](KeyTerm& t) { t.app().settings.SetNumpadEnterKey(1); }, {KeypadEnter()}, "\r", "", 0,
         [](KeyTerm& t) { EXPECT_TRUE(t.app().keyboard.KeyboardLocked()); }},
        {"keypad Enter with the setting Return is an ordinary Return", none, {KeypadEnter()}, "\r", "", 0,
         [](KeyTerm& t) { EXPECT_FALSE(t.app().keyboard.KeyboardLocked()); }},
        {"user key waiting for DC1: F3 locks and waits, F4 is eaten, F2 rings",
         [](KeyTerm& t) {
             t.app().fkeys.SetKeyPath(mv::FunctionKeys::UserKeySet);
             mv::RawFunctionKeys(t.app().fkeys).UserKeyWaiting = true;
         },
         {F(3), F(4), F(2)}, "", "", 1, [](KeyTerm& t) {
             EXPECT_EQ(t.app().fkeys.PendingFuncKey(), 2);
             EXPECT_TRUE(t.app().keyboard.KeyboardLocked());
         }},
        {"F10 while key 10 of the system set is enabled runs it",
         [](KeyTerm& t) { mv::RawFunctionKeys(t.app().fkeys).FuncKeyEnabled[0][9] = true; }, {F(10)}, "", "", 0,
         [](KeyTerm& t) {
             EXPECT_EQ(t.app().fkeys.CurFuncPath(), mv::FunctionKeys::UserKeySet);
             EXPECT_TRUE(t.app().fkeys.FuncKeysVisible());
         }},
        {"message panel with label state 1: letters do nothing, Return hides it",
         [](KeyTerm& t) {
             RawRendering(t.app().render).TermMsgPanel.Visible = true;
             mv::RawFunctionKeys(t.app().fkeys).FuncKeyLabelState = 1;
             mv::RawFunctionKeys(t.app().fkeys).FuncKeysVisible = false;
         },
         {Char('a'), Return()}, "", "", 0, [](KeyTerm& t) {
             EXPECT_FALSE(t.app().render.TermMsgPanel().Visible);
             EXPECT_TRUE(t.app().fkeys.FuncKeysVisible());
         }},
        {"Esc with a selection clears it and is still typed",
         [](KeyTerm& t) { mv::RawEdit(t.app().edit).SelectActive = true; }, {EscKey()}, ESC, "", 0,
         [](KeyTerm& t) { EXPECT_FALSE(t.app().edit.SelectActive()); }},
        {"Backspace with a selection is swallowed",
         [](KeyTerm& t) { mv::RawEdit(t.app().edit).SelectActive = true; }, {Key(mv::vk::Backspace, 0, 8)}, "", "", 0,
         [](KeyTerm& t) { EXPECT_FALSE(t.app().edit.SelectActive()); }},
        {"Pause sends DC3 and stops the display; again sends DC1", none, {Key(mv::vk::Pause)}, "\x13", "", 0,
         [](KeyTerm& t) {
             EXPECT_FALSE(t.app().keyboard.DisplayRunning());
             EXPECT_EQ(t.app().render.StopStartButton().Caption, "resume");
             t.press(Key(mv::vk::Pause));
             EXPECT_TRUE(t.app().keyboard.DisplayRunning());
             EXPECT_EQ(t.sent(), "\x13\x11");
         }},
        {"local mode: plain Insert release toggles insert mode and typing inserts",
         [](KeyTerm& t) {
             t.feed("bc\r");
             local(t);
         },
         {Key(mv::vk::Insert), Char('a')}, "", "abc", 0,
         [](KeyTerm& t) { EXPECT_TRUE(t.app().keyboard.InsertMode()); }},
        {"local mode with auto line feed: Return shows CR LF, nothing goes out",
         [](KeyTerm& t) {
             local(t);
             t.app().comm.SetAutoLF(true);
         },
         {Char('z'), Return()}, "", "z", 0, [](KeyTerm& t) { EXPECT_EQ(t.app().mem.CurRow(), 1); }},
        {"block mode: characters are shown, never sent", [](KeyTerm& t) { mv::RawFunctionKeys(t.app().fkeys).XmitMode = 4; },
         {Char('o'), Char('k')}, "", "ok", 0, nullptr},
        {"Ctrl letters typed as control characters go out", none, {Key('G', 2, 7)}, "\x07", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTerm t;
        c.setup(t);
        t.link->sent.clear();
        t.app().platform.beepCount = 0;
        t.type(c.keys);
        EXPECT_EQ(t.sent(), c.sent);
        EXPECT_EQ(t.line(0), c.line0);
        EXPECT_EQ(t.bells(), c.bells);
        EXPECT_TRUE(t.app().host.input.Waiting().empty());
        if (c.check) c.check(t);
    }
}

TEST(KeyDispatch, NestedPressesOfOneCharacterStopAtSix)
{
    KeyTerm t;
    auto& kb = t.app().keyboard;
    mv::RawKeyboard(kb).KeyPressBusy = true;  // as if an outer press were still running
    mv::RawKeyboard(kb).RepeatKeyAscii = 'r';
    mv::RawKeyboard(kb).RepeatKeyCount = 1;
    for (int k = 0; k < 8; ++k) {
        mv::RawKeyboard(kb).KeyPressBusy = true;
        int ch = 'r';
        kb.TerminalWindow_KeyPress(ch);
    }
    // Counts 2..6 pass, the rest are dropped.
    EXPECT_EQ(t.sent(), "rrrrr");
}

TEST(KeyDispatch, SubsystemBreakAndLineDrawingTypeTheirCharacters)
{
    KeyTerm t;
    t.app().keyboard.SubsysBreak_Click();
    t.app().keyboard.LineDrawingOn_Click();
    EXPECT_EQ(t.sent(), "\x19\x0e");
    t.app().keyboard.SetKeyboardLocked(true);
    t.app().keyboard.SubsysBreak_Click();
    EXPECT_EQ(t.sent(), "\x19\x0e");
    EXPECT_EQ(t.bells(), 1);

    // Locally, SO switches the following characters to the line-drawing set.
    KeyTerm l;
    l.app().comm.SetRemoteMode(false);
    l.type("a");
    l.app().keyboard.LineDrawingOn_Click();
    l.type("q");
    l.app().keyboard.LineDrawingOff_Click();
    l.type("x");
    EXPECT_EQ(l.line(0), "aqx");
    EXPECT_NE(l.set(0, 0), 'O');
    EXPECT_EQ(l.set(0, 1), 'O');
    EXPECT_NE(l.set(0, 2), 'O');
}

TEST(KeyDispatch, PauseHoldsHostTextAndTheEchoUntilResume)
{
    KeyTerm t;
    t.telnetEcho();
    t.press(Key(mv::vk::Pause));
    t.app().comm.ReceiveFromLink("host");
    t.app().host.PollingCommBuffer();
    t.type("k");
    EXPECT_EQ(t.sent(), "\x13k");
    EXPECT_EQ(t.line(0), "");
    t.app().keyboard.StopStartButton_Click();
    t.app().host.PollingCommBuffer();
    EXPECT_EQ(t.line(0), "hostk");
    EXPECT_EQ(t.sent(), "\x13k\x11");
    EXPECT_EQ(t.app().render.StopStartButton().ForeColor, 0);
}

TEST(ControlCharMenus, ModeSwitchSavesTheSettingAndColoursThePanel)
{
    KeyTerm t;
    auto& kb = t.app().keyboard;
    const int menuSyncsBefore = t.app().shell.HeadlessWindow.menuChanges;
    kb.XmitCntlChar_Click();
    EXPECT_TRUE(t.app().settings.ControlCodeFlag());
    EXPECT_EQ(t.app().render.CommStatusPanel().ForeColor, 0xFF0000);
    EXPECT_TRUE(kb.XmitCntlCharChecked());
    EXPECT_FALSE(kb.ProcessCntlCharChecked());
    kb.ProcessCntlChar_Click();
    EXPECT_FALSE(t.app().settings.ControlCodeFlag());
    EXPECT_EQ(t.app().render.CommStatusPanel().ForeColor, 0);
    EXPECT_TRUE(kb.ProcessCntlCharChecked());
    EXPECT_EQ(t.app().shell.HeadlessWindow.menuChanges - menuSyncsBefore, 2);
}

TEST(ControlCharMenus, AModeCommandFirstSendsAPendingVariant)
{
    KeyTerm t;
    t.app().settings.SetHostCharacterSet("Latin1");
    t.app().keyboard.InitExtendChar();
    t.type({F(9), Char('e')});
    t.app().keyboard.XmitCntlChar_Click();
    EXPECT_EQ(t.sent(), "\xE9");
    EXPECT_EQ(t.app().keyboard.ExtendCharState(), 0);
}

} // namespace
