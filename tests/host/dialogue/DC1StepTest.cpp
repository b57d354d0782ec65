// The step the host's DC1 runs: the keyboard unlock, the start-of-input
// column, user-key echo and a function key held back for the host.

#include "DialogueFixture.h"
#include "comm/CommTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "output/OutputTestAccess.h"

namespace mvtest {
namespace {

TEST_F(DialogueTest, DC1WithNothingWaitingUnlocksAndRunsTheHeldKey)
{
    app->keyboard.SetKeyboardLocked(true);
    app->host.Replies.MarkHostBusy();
    mv::RawFunctionKeys(app->fkeys).UserKeyAwaitingHost = true;
    app->fkeys.SetUserKeyString(2, "go");
    app->fkeys.SetUserKeyAttr(2, 2);
    mv::RawFunctionKeys(app->fkeys).PendingFuncKey = 2;
    app->fkeys.SetKeyPath(5);
    SetStraps(true, true);
    Receive(DC1);
    EXPECT_FALSE(app->keyboard.KeyboardLocked());
    EXPECT_TRUE(app->host.Replies.DC1Received());
    EXPECT_EQ(app->fkeys.PendingFuncKey(), -1);
    EXPECT_EQ(Sent(), "go" + CR);  // the held user key f3 went out
}

TEST_F(DialogueTest, RecordModeKeepsTheKeyboardLockedAtTheDC1)
{
    app->keyboard.SetKeyboardLocked(true);
    mv::RawOutput(app->output).RecordModeState = 2;
    app->output.SetRecordDestinations(1);
    mv::RawMemory(app->mem).RecordText = DC1;
    app->mem.UpdateTextBuf(DC1);
    EXPECT_TRUE(app->keyboard.KeyboardLocked());
}

TEST_F(DialogueTest, PromptBeforeDC1SetsTheStartOfInputColumn)
{
    Receive("Name: " + DC1);
    EXPECT_EQ(app->mem.TextBufLen()[app->mem.LastRow()], 6);
}

TEST_F(DialogueTest, TransmitUserKeyOverTelnetEchoesBeforeTheTextGoesOut)
{
    SetStraps(true, false);  // handshaked: DC2 now, the key text at the DC1
    mv::RawComm(app->comm).TelnetConnected = true;
    mv::RawComm(app->comm).DontEchoSent = true;
    app->fkeys.SetUserKeyString(0, "LIST");
    app->fkeys.SetUserKeyAttr(0, 2);
    app->fkeys.ExecFuncKey(5, 0, 0);
    EXPECT_EQ(Sent(), DC2);
    EXPECT_EQ(app->host.Replies.BlockDataType(), 1);

    mv::RawFunctionKeys(app->fkeys).PendingFuncKey = 1;  // a second key queued meanwhile
    app->mem.UpdateTextBuf(DC1);
    EXPECT_EQ(app->host.input.Waiting().str(), "LIST" + DC1);  // echo, with the DC1 that releases the next key
    EXPECT_EQ(Sent(), "LIST" + CR);
    EXPECT_EQ(app->fkeys.PendingFuncKey(), 1);  // not run at this DC1
    EXPECT_EQ(app->fkeys.PendingEchoText(), "");
}

TEST_F(DialogueTest, FormsReplyLeftWaitingGoesOutUnchanged)
{
    app->host.Replies.SetReply("value" + CR);
    app->host.Replies.Hold(21);
    Receive(DC1);
    EXPECT_EQ(Sent(), "value" + CR);
    app->host.Replies.SetReply("junk");
    app->host.Replies.Hold(99);  // an unknown kind sends nothing and empties the buffer
    Receive(DC1);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(app->host.Replies.BlockBuffer(), "");
}

TEST_F(DialogueTest, BlockReadAtTheDC1SendsTheCursorLine)
{
    SetStraps(false, false);
    Receive("LINE ONE");
    Receive(ESC + "d");
    EXPECT_EQ(Sent(), "");
    Receive(DC1);
    EXPECT_EQ(Sent(), "LINE ONE" + CR);
    EXPECT_FALSE(app->keyboard.KeyboardLocked());
}

} // namespace
} // namespace mvtest
