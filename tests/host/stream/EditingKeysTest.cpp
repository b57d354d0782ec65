// The cursor and editing procedures that the keys and the host share.

#include "HostTestSupport.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"
#include "settings/SettingsTestAccess.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using hosttest::Term;

namespace {

const std::string E = "\x1b";

TEST(InsertMode, ToggleSwapsTheCursorShapeAndTwoTogglesRestore)
{
    struct Row { int shape, saved; int shapeAfter, savedAfter; };
    const Row rows[] = {{1, 1, 2, 2}, {2, 2, 1, 1}, {0, 1, 0, 2}, {0, 2, 0, 1}};
    for (const Row& r : rows) {
        Term t;
        auto& st = t.app().settings;
        st.SetDrawnCursorShape(r.shape);
        mv::RawSettings(st).SavedCursorShape = r.saved;
        t.app().keyboard.SetInsertStatus();
        EXPECT_TRUE(t.app().keyboard.InsertMode());
        EXPECT_EQ(st.CursorShape(), r.shapeAfter);
        EXPECT_EQ(st.SavedCursorShape(), r.savedAfter);
        t.app().keyboard.SetInsertStatus();
        EXPECT_FALSE(t.app().keyboard.InsertMode());
        EXPECT_EQ(st.SavedCursorShape(), r.saved);
    }
    // The host's ESC Q and ESC R test the indicator before toggling.
    Term t;
    t.feed(E + "Q" + E + "Q");
    EXPECT_TRUE(t.app().keyboard.InsertMode());
    t.feed(E + "R" + E + "R");
    EXPECT_FALSE(t.app().keyboard.InsertMode());
}

TEST(DeleteCharacter, MarginRuleWithAndWithoutStrapC)
{
    struct Row { bool strapC; int col; const char* after; };
    // Text runs past the right margin at column 5.
    const Row rows[] = {
        {false, 5, "01234 6789"},  // at the margin: the margin character becomes a blank
        {false, 2, "01345 6789"},  // left of it: shifts only up to the margin
        {false, 7, "012345689"},   // right of it: removed, the rest moves left
        {true, 2, "013456789"},    // strap C: the whole rest moves
    };
    for (const Row& r : rows) {
        Term t;
        t.app().host.SetStrap('C', r.strapC);
        t.feed("0123456789");
        t.app().mem.SetMargins(t.app().mem.LeftMargin(), 5);
        t.feed(E + "&a" + std::to_string(r.col) + "C" + E + "P");
        EXPECT_EQ(t.line(0), r.after) << r.col << " strapC " << r.strapC;
    }
}

TEST(DeleteCharacter, PastTheEndOrOnAnEmptyRowChangesNothing)
{
    Term t;
    t.feed("x" + E + "B" + E + "B" + E + "P");  // the host's moves leave the row pending past the end
    EXPECT_TRUE(t.mem().CursorPastEnd());
    EXPECT_EQ(t.mem().LastRow(), 0);
    EXPECT_EQ(t.line(0), "x");
    Term one;
    one.feed("z" + E + "&a0C" + E + "P");
    EXPECT_EQ(one.line(0), "");
    EXPECT_EQ(one.mem().TextBufLen()[one.mem().RowOfLine(0)], 0);
}

TEST(DeleteLine, LastRowIsEmptiedOtherRowsCloseUp)
{
    Term t;
    t.feed("a\r\nb\r\nc");
    t.feed(E + "M");  // on the newest row
    EXPECT_EQ(t.mem().LastRow(), 2);
    EXPECT_EQ(t.line(2), "");
    EXPECT_NE(t.mem().RowChanged()[-2], 0);
    t.feed(E + "&a0y0C" + E + "M");
    EXPECT_EQ(t.mem().LastRow(), 1);
    EXPECT_EQ(t.line(0), "b");
}

TEST(InsertLine, FullMemoryGivesUpTheOldestRowOrTheNewestWhenTheOldestIsShown)
{
    // A ring of 30 rows filled with numbered lines.
    auto filled = []() {
        auto t = std::make_unique<Term>(30);
        std::string text;
        for (int k = 0; k < 30; ++k) text += "row" + std::to_string(k) + (k < 29 ? "\r\n" : "");
        t->feed(text);
        return t;
    };
    {
        auto t = filled();
        auto& m = t->mem();
        ASSERT_EQ(m.NextRow(m.LastRow()), m.FirstRow());
        ASSERT_NE(m.TopRow(), m.FirstRow());
        t->feed(E + "&a0y0C" + E + "L");
        EXPECT_EQ(m.TextBuf1()[m.FirstRow()], "row1");  // the oldest went
        EXPECT_EQ(m.TextBuf1()[m.LastRow()], "row29");
        EXPECT_EQ(t->line(0), "");
        EXPECT_EQ(m.CurCol(), m.LeftMargin());
    }
    {
        auto t = filled();
        auto& m = t->mem();
        mv::RawMemory(m).TopRow = m.FirstRow();
        mv::RawMemory(m).CurRow = 0;
        mv::RawMemory(m).AbsCurRow = m.FirstRow();
        mv::RawMemory(m).CursorPastEnd = false;
        t->app().keyboard.ExecInsertKey(2);
        EXPECT_EQ(m.TextBuf1()[m.FirstRow()], "");         // the inserted row
        EXPECT_EQ(m.TextBuf1()[m.NextRow(m.FirstRow())], "row0");
        EXPECT_EQ(m.TextBuf1()[m.LastRow()], "row28");     // the newest went
    }
    Term past;
    past.feed("x" + E + "B" + E + "B");
    ASSERT_TRUE(past.mem().CursorPastEnd());
    past.app().keyboard.ExecInsertKey(2);
    EXPECT_EQ(past.mem().LastRow(), 0);
}

TEST(FormatMode, DeleteShiftsOnlyTheRestOfAnInputOrTransmitOnlyField)
{
    struct Row { char code; int col; const char* after; };
    // Columns 2 to 5 hold the field, the rest is protected.
    const Row rows[] = {
        {'[', 3, "01245 6789"},   // input field: the rest of the field moves left
        {'{', 3, "01245 6789"},   // a transmit-only field is unprotected as well
        {'[', 7, "0123456789"},   // protected column: nothing
        {'{', 1, "0123456789"},
    };
    for (const Row& r : rows) {
        for (int shift : {0, 2}) {  // the host's delete line acts the same way
            Term t;
            t.feed("0123456789");
            auto& m = t.mem();
            std::string form;
            ASSERT_TRUE(mv::runs::Encode({{']', 2}, {r.code, 4}, {']', 0}}, form));
            mv::RawMemory(m).FormBuf[m.RowOfLine(0)] = form;
            mv::RawFunctionKeys(t.app().fkeys).FormatMode = true;
            mv::RawMemory(m).AbsCurRow = -1;
            mv::RawMemory(m).CurMemRow = m.RowOfLine(0);
            mv::RawMemory(m).CurRow = 0;
            mv::RawMemory(m).CurCol = r.col;
            t.app().keyboard.ExecDeleteKey(shift);
            EXPECT_EQ(t.line(0), r.after) << r.code << " col " << r.col << " shift " << shift;
        }
    }
}

TEST(HomeKey, HomeLetsNoEventsRun)
{
    // Neither a home nor the second Ctrl+Home that clears: the window
    // repaints once the event loop turns.
    Term t;
    t.feed("one\r\ntwo");
    auto& kb = t.app().keyboard;
    for (int shift : {0, 1, 2}) {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        // Shift 2 comes within a quarter second of the home before it: it clears.
        if (shift != 2) mv::RawKeyboard(kb).LastHomeKeyTime = t.app().platform.MonotonicSeconds() - 1.0;
        kb.ExecHomeKey(shift);
        EXPECT_FALSE(ran) << shift;
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(t.line(0), "");
}

TEST(KeysAndHandshake, LetNoEventsRun)
{
    // The keys that scroll, move to the end, delete, insert or send a line,
    // and the DC2 of the host's handshake: the window repaints once the
    // event loop turns, and no event runs inside them (they also serve the
    // host's sequences inside the receive poll).
    Term t;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    t.feed(text + "last");
    auto& kb = t.app().keyboard;
    struct Case {
        const char* what;
        std::function<void()> key;
    };
    const Case cases[] = {
        {"page up", [&] { kb.ExecPageUp(0); }},
        {"page down", [&] { kb.ExecPageDown(0); }},
        {"end", [&] { kb.ExecEndKey(0); }},
        {"end of the line", [&] { kb.ExecEndKey(1); }},
        {"down arrow at the bottom", [&] { kb.ExecDownArrow(0, false); }},
        {"delete character", [&] {
             kb.ExecHomeKey(0);
             kb.ExecDeleteKey(0);
         }},
        {"delete line", [&] {
             kb.ExecHomeKey(0);
             kb.ExecDeleteKey(2);
         }},
        {"insert key", [&] { kb.ExecInsertKey(0); }},
        {"the line Enter sends in character mode", [&] { t.app().fkeys.BuildBlockEnter4(); }},
        {"the DC2 owed at the host's DC1", [&] {
             t.app().host.Replies.Hold(-7);
             t.feed("\x11");
             ASSERT_EQ(t.link->sent.back(), '\x12');
         }},
    };
    for (const Case& c : cases) {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        c.key();
        EXPECT_FALSE(ran) << c.what;
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran) << c.what;
    }
}

TEST(HomeKey, SecondCtrlHomeWithinAQuarterSecondClearsMemory)
{
    Term t;
    t.feed("one\r\ntwo\r\nthree");
    auto& kb = t.app().keyboard;
    kb.ExecHomeKey(2);
    EXPECT_EQ(t.line(0), "one");
    EXPECT_EQ(t.mem().CurRow(), 0);
    kb.ExecHomeKey(2);
    EXPECT_EQ(t.line(0), "");
    EXPECT_EQ(t.line(2), "");
    // The host's home also counts as the first press.
    Term h;
    h.feed("text" + E + "H");
    h.app().keyboard.ExecHomeKey(2);
    EXPECT_EQ(h.line(0), "");
    // After a quarter second a Ctrl+Home only homes.
    Term slow;
    slow.feed("keep");
    mv::RawKeyboard(slow.app().keyboard).LastHomeKeyTime = slow.app().platform.MonotonicSeconds() - 1.0;
    slow.app().keyboard.ExecHomeKey(2);
    EXPECT_EQ(slow.line(0), "keep");
}

TEST(EndKey, CursorGoesBelowALastRowThatHoldsText)
{
    Term t;
    t.feed("a\r\nb" + E + "H");
    t.app().keyboard.ExecEndKey(0);
    EXPECT_EQ(t.mem().CurRow(), 2);
    EXPECT_EQ(t.mem().CurCol(), 0);
    Term empty;
    empty.feed("a\r\n" + E + "H");
    empty.app().keyboard.ExecEndKey(0);
    EXPECT_EQ(empty.mem().CurRow(), 1);
    Term eol;
    eol.feed("abcdef" + E + "&a1C");
    eol.app().keyboard.ExecEndKey(1);
    EXPECT_EQ(eol.mem().CurCol(), 6);
}

TEST(TabKey, NoStopGoesToTheLeftMarginOfTheNextLineAndBackTabReturns)
{
    Term t;
    t.feed(E + "3" + "ab" + E + "I" + "c");
    EXPECT_EQ(t.line(1), "c");
    t.feed(E + "&a1y0C" + E + "i");
    EXPECT_EQ(t.mem().CurRow(), 0);
    EXPECT_EQ(t.mem().CurCol(), 0);  // no stop left of the right margin: the left margin
}

TEST(TabKey, FormatModeWithoutFieldsReturnsEvenWhenTheCursorLiesPastMemory)
{
    // A fuzzing find: the field search never came back to a start row outside memory.
    Term t;
    t.feed("x" + E + "W" + E + "&a5y3C" + E + "i" + E + "I" + "y");
    EXPECT_TRUE(t.app().fkeys.FormatMode());
    EXPECT_EQ(t.mem().CurCol(), 3);
}

TEST(FormatMode, TabMovesBetweenUnprotectedFieldsAndWraps)
{
    Term t;
    t.feed(E + "&a2C" + E + "[" + E + "&a6C" + E + "]" + E + "&a10C" + E + "[" + E + "&a14C" + E + "]");
    t.feed(E + "&a0C" + E + "W");
    EXPECT_EQ(t.mem().CurCol(), 2);  // format mode puts the cursor on the first field
    auto& kb = t.app().keyboard;
    kb.ExecTabKey(0);
    EXPECT_EQ(t.mem().CurCol(), 10);
    kb.ExecTabKey(0);
    EXPECT_EQ(t.mem().CurCol(), 2);  // from the last field back to the first
    kb.ExecTabKey(1);
    EXPECT_EQ(t.mem().CurCol(), 10);
}

} // namespace
