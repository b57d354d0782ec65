// Paste: online, line by line paced by the host's DC1 through the recording
// link; offline, into display memory at the cursor.

#include "EditFixture.h"
#include "comm/CommTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using edittest::EditTerm;

// Pastes clipboard text into a terminal and follows it over a clock that the tests set themselves.
// In remote mode PasteSelection_Click starts a paste and PasteTick carries it on: a line goes out
// when the host's DC1 is there or a second has passed, and while lines wait a timer runs and
// insert mode is on. When the paste finishes, the timer stops and insert mode is as before.
// Offline and in block mode the text goes into display memory at the cursor within the one call.
// The steps are played in order, and sentSoFar is all that was sent since the start.
struct OnlineStep {
    double at;       // clock
    bool dc1;        // the host sent DC1 before this tick
    std::string sentSoFar;
};

TEST(PasteOnline, LinesArePacedByDC1OrASecond)
{
    const struct {
        const char* name;
        const char* clip;
        // With auto line feed the CR is followed by NUL and LF. The expected string gives its
        // length, 4, because the NUL would otherwise end it.
        bool autoLF;
        // In the first case the DC1 at 0.6 releases "one". At 1.2 just 0.6 s have passed, at 1.7
        // it is 1.1 s, so "two" goes without a DC1, and the DC1 at 1.8 releases "three".
        std::vector<OnlineStep> steps;
        // A line ending in CR uses up the DC1; a last piece without CR does not.
        bool dc1After;
    } cases[] = {
        {"three lines, each after a DC1 or a second",
         "one\r\ntwo\r\nthree\r\n",
         false,
         {{0.0, false, ""}, {0.5, false, ""}, {0.6, true, "one\r"}, {1.2, false, "one\r"}, {1.7, false, "one\rtwo\r"},
          {1.8, true, "one\rtwo\rthree\r"}},
         false},
        {"a last piece without CR leaves DC1 set", "ab\r\ncd", false, {{0.0, true, "ab\r"}, {0.1, true, "ab\rcd"}}, true},
        {"auto line feed adds the line feed", "x\r\n", true, {{0.0, true, std::string("x\r\0\n", 4)}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows({"screen"});
        t.app().comm.SetRemoteMode(true);
        t.app().comm.SetAutoLF(c.autoLF);
        mv::RawComm(t.app().comm).connection.ConnectType = 2;
        t.port().SetClipboardText(c.clip);
        // No DC1 is pending at the start, so the first line has to wait unless the first step
        // brings one.
        t.app().host.Replies.MarkHostBusy();
        t.now = 0;
        bool started = false;
        for (const OnlineStep& s : c.steps) {
            // The DC1 has to be marked before the paste call or tick that is to use it.
            if (s.dc1) t.app().host.Replies.MarkHostReady();
            t.now = s.at;
            if (!started) {
                t.ed().PasteSelection_Click();
                started = true;
            } else {
                t.ed().PasteTick(s.at);
            }
            EXPECT_EQ(t.sent(), s.sentSoFar) << "at " << s.at;
        }
        EXPECT_FALSE(t.ed().PasteInProgress());
        EXPECT_FALSE(t.port().pasteTimer);
        EXPECT_EQ(t.app().host.Replies.DC1Received(), c.dc1After);
        EXPECT_FALSE(t.app().keyboard.InsertMode());  // insert mode as it was
    }
}

TEST(PasteOnline, ASecondPasteWhileWaitingDoesNothingAndClosingEndsTheWait)
{
    EditTerm t;
    t.rows({"screen"});
    t.app().comm.SetRemoteMode(true);
    t.port().SetClipboardText("a\r\nb\r\n");
    t.app().host.Replies.MarkHostBusy();
    t.now = 0;
    t.ed().PasteSelection_Click();
    EXPECT_TRUE(t.ed().PasteInProgress());
    EXPECT_TRUE(t.port().pasteTimer);
    EXPECT_TRUE(t.app().keyboard.InsertMode());
    t.ed().PasteSelection_Click();
    // Button 2 with no selection is another way to paste, and it too must add nothing while a
    // paste waits.
    t.ed().TerminalWindow_MouseDown(2, 0, 20, 20);
    t.ed().PasteTick(0.5);
    EXPECT_EQ(t.sent(), "");
    t.ed().PasteTick(1.1);
    // The expired second releases one line; "b" stays behind until the abort drops it.
    EXPECT_EQ(t.sent(), "a\r");
    t.ed().PasteAbort();
    EXPECT_FALSE(t.ed().PasteInProgress());
    EXPECT_FALSE(t.port().pasteTimer);
    // This is long past the second's wait, so a kept "b" would go out now.
    t.ed().PasteTick(5);
    EXPECT_EQ(t.sent(), "a\r");
}

// The pasted text belongs to the session and the terminal it was pasted
// into: the link's end (by the user, the peer or a new connection) or a
// reset ends the paste, its rest is never sent, and insert mode is as it was
// before the paste (both resets then switch it off as they always do).
TEST(PasteOnline, TheLinksEndOrAResetEndsThePasteAndDropsItsRest)
{
    const struct {
        const char* name;
        // The paste itself switches insert mode on, so the Telnet case, which starts with it off,
        // shows the old state coming back.
        bool insertBefore;
        bool insertAfter;
        std::function<void(edittest::EditTerm&)> end;
    } cases[] = {
        {"the user disconnects", true, true, [](edittest::EditTerm& t) { t.app().comm.Disconnect_Click(); }},
        {"the Telnet peer closes", false, false,
         [](edittest::EditTerm& t) {
             t.link->open = false;
             t.app().comm.Telnet1_Disconnected();
         }},
        {"a new connection", true, true, [](edittest::EditTerm& t) { t.app().comm.Connect_Click(); }},
        {"a soft reset", true, false, [](edittest::EditTerm& t) { t.app().shell.ResetSoft_Click(); }},
        {"a hard reset", true, false, [](edittest::EditTerm& t) { t.app().shell.ResetHard_Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        // A connection (the hard reset's too) opens a recording link. The
        // main window has loaded once, as in the program.
        t.app().comm.SetLinkOpener([] { return std::make_unique<mv::RecordingTransport>(); });
        t.app().shell.Form_Load();
        t.link = new mv::RecordingTransport();
        // The unique_ptr takes over the object. t.link stays a plain pointer to it and must not be
        // deleted here.
        t.app().comm.AttachLink(std::unique_ptr<mv::Transport>(t.link));
        t.app().settings.SetHostCharacterSet("Latin1");
        t.rows({"screen"});
        t.app().comm.SetRemoteMode(true);
        t.app().keyboard.SetInsertMode(c.insertBefore);
        t.port().SetClipboardText("one\r\ntwo\r\nthree\r\n");
        // The pending DC1 releases "one" at once, which leaves two lines waiting when the end
        // comes.
        t.app().host.Replies.MarkHostReady();
        t.now = 0;
        t.ed().PasteSelection_Click();
        ASSERT_EQ(t.sent(), "one\r");
        ASSERT_TRUE(t.ed().PasteInProgress());
        ASSERT_TRUE(t.app().keyboard.InsertMode());

        c.end(t);
        EXPECT_FALSE(t.ed().PasteInProgress());
        EXPECT_FALSE(t.port().pasteTimer);
        EXPECT_EQ(t.app().keyboard.InsertMode(), c.insertAfter);

        // Whatever link there is now gets nothing of the rest.
        auto* next = new mv::RecordingTransport();
        t.app().comm.AttachLink(std::unique_ptr<mv::Transport>(next));
        t.link = next;
        t.app().comm.SetRemoteMode(true);
        t.app().host.Replies.MarkHostReady();
        // The ticks lie 1.5 s apart and the host is ready, so a rest that had been kept would go
        // out here.
        for (double at : {1.5, 3.0, 4.5}) t.ed().PasteTick(at);
        EXPECT_EQ(next->sent, "");
    }
}

TEST(PasteOnline, ASelectionIsCutFirst)
{
    EditTerm t;
    t.rows({"hello world"});
    t.app().comm.SetRemoteMode(true);
    t.port().SetClipboardText("z");
    t.app().host.Replies.MarkHostReady();
    t.select(0, 5, 0, 1001);
    t.ed().PasteSelection_Click();
    // Columns 5 to the row's end are cut, the space included. The z is sent but not written into
    // the row by the paste itself.
    EXPECT_EQ(t.row(0), "hello");
    EXPECT_EQ(t.sent(), "z");
}

TEST(PasteOffline, IntoTheMiddleOfARow)
{
    const struct {
        const char* name;
        const char* clip;
        // The row is split at a line break and its tail follows the pasted text: with the cursor
        // at 6, "WORLD" ends up behind "cd" on the new row.
        std::vector<std::string> after;
    } cases[] = {
        {"two lines", "ab\r\ncd", {"HELLO ab", "cdWORLD", "below"}},
        {"one character", "x", {"HELLO xWORLD", "below"}},
        {"a final break", "q\r\n", {"HELLO q", "WORLD", "below"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows({"HELLO WORLD", "below"});
        mv::RawMemory(t.mem()).CurCol = 6;
        t.port().SetClipboardText(c.clip);
        t.ed().PasteSelection_Click();
        std::vector<std::string> now;
        // LastRow is inclusive. Reading the whole memory makes a surplus or lost row show as well.
        for (int r = 0; r <= t.mem().LastRow(); ++r) now.push_back(t.row(r));
        EXPECT_EQ(now, c.after);
        EXPECT_FALSE(t.ed().PasteInProgress());
        EXPECT_FALSE(t.app().keyboard.InsertMode());
        EXPECT_EQ(t.sent(), "");
    }
}

TEST(PasteOffline, BlockModeWritesLocallyAndEmptyClipboardDoesNothing)
{
    EditTerm t;
    t.rows({"abc"});
    t.app().comm.SetRemoteMode(true);
    // With XmitMode 4 the text goes into display memory even though remote mode is on.
    mv::RawFunctionKeys(t.app().fkeys).XmitMode = 4;
    mv::RawMemory(t.mem()).CurCol = 3;
    t.ed().PasteSelection_Click();  // nothing on the clipboard
    EXPECT_EQ(t.row(0), "abc");
    EXPECT_FALSE(t.ed().PasteInProgress());
    t.port().SetClipboardText("def");
    t.ed().PasteSelection_Click();
    EXPECT_EQ(t.row(0), "abcdef");
    EXPECT_EQ(t.sent(), "");
}

} // namespace
