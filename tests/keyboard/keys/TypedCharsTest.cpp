// The modify-mode line, the Roman-8 echo and the editing-key path.

#include "KeyboardFixture.h"
#include "edit/EditTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <gtest/gtest.h>

using namespace kbtest;

namespace {

// Each test builds a fresh KeyTerm, sets mode fields directly through the Raw accessors, presses
// keys or feeds host bytes, then compares the recorded link bytes with display memory and the
// pending block reply. In modify mode typed characters stay on the screen, and it is Return that
// sends the row from its start column. With strap G on and H off, Return sends only DC2 and holds
// the line until the host's DC1. The last two tests leave modify mode alone: one converts a
// character for a Roman-8 host, the other calls XmitFunction directly in four situations.
TEST(ModifyLine, ReturnSendsTheLineFromItsStartColumn)
{
    struct Row {
        const char* name;
        int xmitMode;
        const char* prompt;   // host text before typing
        const char* typed;
        std::string sent;
        int modeAfter;
    };
    const Row rows[] = {
        {"line modify: the typed part goes out and the mode is used up", 1, "Name? ", "abc", "abc\r", 0},
        {"modify all stays on", 2, "Name? ", "xy", "xy\r", 2},
        {"line modify on an empty row sends CR only", 1, "", "", "\r", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeyTerm t;
        t.feed(r.prompt);
        // The host's DC1 records where input starts on the row.
        t.feed("\x11");
        mv::RawFunctionKeys(t.app().fkeys).XmitMode = r.xmitMode;
        // Drops whatever was recorded while the prompt was fed, so the empty check after typing
        // speaks for the typed keys alone.
        t.link->sent.clear();
        t.type(r.typed);
        EXPECT_EQ(t.sent(), "");
        EXPECT_EQ(t.line(0), std::string(r.prompt) + r.typed);
        t.press(Return());
        // "Name? " fills columns 0 to 5, so input starts at column 6: the row reads "Name? abc"
        // but only "abc" and CR go out.
        EXPECT_EQ(t.sent(), r.sent);
        EXPECT_EQ(t.app().fkeys.XmitMode(), r.modeAfter);
        EXPECT_TRUE(t.app().host.Replies.BlockBuffer().empty());
    }
    // A second Return after line modify is an ordinary character.
    KeyTerm t;
    mv::RawFunctionKeys(t.app().fkeys).XmitMode = 1;
    t.type({Return(), Return()});
    EXPECT_EQ(t.sent(), "\r\r");
    EXPECT_EQ(t.app().fkeys.FuncKeyLabel2()[3][0], " Modify");
}

TEST(ModifyLine, StrapGWithoutHSendsDC2AndTheLineAtTheHostsDC1)
{
    KeyTerm t;
    t.app().fkeys.SetStrapG(true);
    t.app().fkeys.SetStrapH(false);
    mv::RawFunctionKeys(t.app().fkeys).XmitMode = 2;
    t.type("go");
    t.press(Return());
    EXPECT_EQ(t.sent(), "\x12");
    // Type 2 marks the line as waiting; the DC1 below releases the buffer and sets the type back
    // to 0.
    EXPECT_EQ(t.app().host.Replies.BlockDataType(), 2);
    EXPECT_EQ(t.app().host.Replies.BlockBuffer(), "go\r");
    t.feed("\x11");
    EXPECT_EQ(t.sent(), "\x12go\r");
    EXPECT_EQ(t.app().host.Replies.BlockDataType(), 0);
}

TEST(TypedCharacters, Roman8HostGetsTheConvertedCodeAndTheEchoShowsTheCharacter)
{
    KeyTerm t;
    t.app().settings.SetHostCharacterSet("Roman8");
    t.telnetEcho();
    t.press(Key(mv::vk::Punctuation, 0, 0xE9));  // é
    EXPECT_EQ(t.sent(), "\xC5");                 // é in Roman-8
    EXPECT_EQ(t.line(0), "\xE9");
    EXPECT_EQ(t.app().keyboard.LastKeyAscii(), 0xC5);
}

TEST(XmitFunction, EchoesOnTelnetRunsLocallyInBlockModeAndClearsASelection)
{
    const std::string up = "\x1b" "A";
    {
        KeyTerm t;  // Telnet with local echo: sent and acted on
        // Two line feeds put the cursor on row 2. Row 1 afterwards means the cursor-up was also
        // carried out here, row 2 that it was not.
        t.feed("\r\n\r\n");
        t.telnetEcho();
        t.app().keyboard.XmitFunction(up);
        EXPECT_EQ(t.sent(), up);
        EXPECT_EQ(t.app().mem.CurRow(), 1);
    }
    {
        KeyTerm t;  // serial: only sent
        t.feed("\r\n\r\n");
        t.link->serial = true;
        t.app().keyboard.XmitFunction(up);
        EXPECT_EQ(t.sent(), up);
        EXPECT_EQ(t.app().mem.CurRow(), 2);
    }
    {
        KeyTerm t;  // block mode: acted on only
        t.feed("\r\n\r\n");
        mv::RawFunctionKeys(t.app().fkeys).XmitMode = 4;
        t.app().keyboard.XmitFunction(up);
        EXPECT_EQ(t.sent(), "");
        EXPECT_EQ(t.app().mem.CurRow(), 1);
    }
    {
        KeyTerm t;  // an empty text only clears the selection
        mv::RawEdit(t.app().edit).SelectActive = true;
        t.app().keyboard.XmitFunction("");
        EXPECT_FALSE(t.app().edit.SelectActive());
        EXPECT_EQ(t.sent(), "");
    }
}

} // namespace
