// Status, identity and cursor-sense replies, byte for byte, under every
// setting of the handshake straps G and H, in and out of block mode: sent at
// once, after the host's DC1, or after DC2 and then the DC1.

#include "DialogueFixture.h"
#include "comm/CommTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "output/OutputTestAccess.h"

namespace mvtest {
namespace {

struct Request {
    const char* name;
    std::string bytes;
    std::string reply;  // before the terminator; "" = the primary status (built below)
};

std::vector<Request> Requests()
{
    return {
        {"primary", ESC + "^", ""},
        {"secondary", ESC + "~", ESC + "|0500000"},
        {"identity", ESC + "*s^", "70092"},
        {"identity 1", ESC + "*s1^", "70092"},
        {"identity 0", ESC + "*s0^", "70092"},
        {"identity 99", ESC + "*s99^", "70092"},
        {"capability -1", ESC + "*s-1^", "C0!#"},
        {"capability 2", ESC + "*s2^", "A "},
        {"capability 3", ESC + "*s3^", "B  "},
        {"capability 4", ESC + "*s4^", "B\" "},
        {"version with blanks", ESC + "*s 1 2 3 4 5 ^", "MORVEX-V3.1"},
        {"beyond the version range", ESC + "*s12350^", "70092"},
        {"status y", ESC + "*y^", "DcDHN"},
        {"device 4", ESC + "&p4^", ESC + "\\p4081"},
        {"device 6", ESC + "&p6^", ESC + "\\p6080"},
        {"absolute cursor", ESC + "a", ESC + "&a000c000R"},
        {"relative cursor", ESC + "`", ESC + "&a000c000Y"},
    };
}

enum class Timing { AtOnce, AfterDC1, AfterDC2 };

struct StrapCase {
    bool g, h;
    Timing timing;
    char primaryHandshake;  // third primary status character
};

TEST_F(DialogueTest, EveryReplyUnderEveryStrapSettingAndBlockMode)
{
    const StrapCase straps[] = {
        {true, true, Timing::AtOnce, '<'},
        {false, false, Timing::AfterDC1, '0'},
        {false, true, Timing::AfterDC1, '8'},
        {true, false, Timing::AfterDC2, '4'},
    };
    for (bool block : {false, true}) {
        for (const StrapCase& s : straps) {
            for (const Request& r : Requests()) {
                SCOPED_TRACE(std::string(r.name) + (block ? ", block mode" : "") + ", G=" + std::to_string(s.g)
                             + " H=" + std::to_string(s.h));
                SetStraps(s.g, s.h);
                // Block mode with page transfers ends replies with RS.
                mv::RawFunctionKeys(app->fkeys).XmitMode = block ? 4 : 0;
                app->fkeys.SetLineTransferMode(!block);
                app->host.Replies.MarkHostReady();
                app->host.Replies.Hold(0);
                std::string reply = r.reply;
                if (reply.empty())
                    reply = ESC + "\\?" + (block ? "8" : "0") + s.primaryHandshake + (block ? ":" : "8") + "000";
                reply += block ? RS : CR;

                Receive(r.bytes);
                switch (s.timing) {
                case Timing::AtOnce:
                    EXPECT_EQ(Sent(), reply);
                    break;
                case Timing::AfterDC1:
                    EXPECT_EQ(Sent(), "");
                    Receive(DC1);
                    EXPECT_EQ(Sent(), reply);
                    break;
                case Timing::AfterDC2:
                    EXPECT_EQ(Sent(), DC2);
                    Receive(DC1);
                    EXPECT_EQ(Sent(), reply);
                    break;
                }
                EXPECT_EQ(app->host.Replies.BlockDataType(), 0);
                Receive(DC1);  // nothing else waits
                EXPECT_EQ(Sent(), "");
            }
        }
    }
}

TEST_F(DialogueTest, OwedDC2WaitsForTheHostsFirstDC1)
{
    SetStraps(true, false);
    app->host.Replies.MarkHostBusy();
    Receive(ESC + "*s^");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(app->host.Replies.BlockDataType(), -6);
    Receive(DC1 + "ab");
    EXPECT_EQ(Sent(), DC2);
    EXPECT_EQ(app->host.Replies.BlockDataType(), 6);
    EXPECT_FALSE(app->host.Replies.DC1Received());
    Receive(DC1);
    EXPECT_EQ(Sent(), "70092" + CR);
    EXPECT_TRUE(app->host.Replies.DC1Received());
}

TEST_F(DialogueTest, TextAfterTheDC1ThatSendsTheOwedDC2IsShownByTheNextPass)
{
    // However the host's bytes are cut into receptions, the text after the
    // DC1 reaches the screen: the DC2 ends the insertion, the next pass
    // shows what it left, and the block at the host's DC1 holds it once.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "the text in a reception of its own" : "the text with the DC1");
        Receive(ESC + "H" + ESC + "J");
        SetStraps(true, false);
        app->host.Replies.MarkHostBusy();
        Receive(ESC + "*s^");
        if (apart) {
            Receive(DC1);
            Receive("ab");
        } else {
            Receive(DC1 + "ab");
        }
        app->host.PollingCommBuffer();  // the next pass, nothing new from the host
        EXPECT_EQ(Sent(), DC2);
        EXPECT_EQ(CountShown('a'), 1u);
        EXPECT_EQ(CountShown('b'), 1u);
        Receive(DC1);
        EXPECT_EQ(Sent(), "70092" + CR);
        EXPECT_EQ(CountShown('a'), 1u);
    }
}

TEST_F(DialogueTest, DeferredReplyReportsTheStateAtTheDC1AndOnlyTheLastRequestIsAnswered)
{
    SetStraps(false, false);
    Receive(ESC + "~");
    Receive(ESC + "^");
    app->fkeys.SetStrapG(true);  // changed after the request, before the DC1
    app->fkeys.SetStrapH(true);
    Receive(DC1);
    EXPECT_EQ(Sent(), ESC + "\\?0<8000" + CR);
}

TEST_F(DialogueTest, StatusCharactersFollowTheTerminalState)
{
    SetStraps(true, true);
    auto& host = app->host;
    app->keyboard.SetStrapA(true);
    host.SetStrap('B', true);
    host.SetStrap('C', true);
    app->comm.SetAutoLF(true);
    app->settings.SetCapsLockMode(true);
    Receive(ESC + "^");
    // 48+4+2+1, 48+8+4, 56+4+1; auto line feed applies to the reply's CR.
    EXPECT_EQ(Sent(), ESC + "\\?7<=000" + CR + std::string("\0\n", 2));
    app->comm.SetAutoLF(false);

    struct Lock {
        bool on;
        int lockedRowMax;
        bool text;
        char expected;
    };
    for (const Lock& l : {Lock{false, 0, true, '0'}, Lock{true, 0, false, '2'}, Lock{true, 3, false, '3'},
                          Lock{true, 0, true, '6'}, Lock{true, 3, true, '7'}}) {
        SCOPED_TRACE(std::string("lock ") + l.expected);
        auto raw = mv::RawMemory(app->mem);
        raw.MemoryLock = l.on;
        raw.LockedRowMax = l.lockedRowMax;
        for (auto& row : raw.LockTextBuf)
            row.clear();
        raw.LockTextBuf[static_cast<size_t>(l.lockedRowMax)] = l.text ? "x" : "";
        host.SetStrap('N', true);
        mv::RawComm(app->comm).connection.Parity = "Odd";
        Receive(ESC + "~");
        EXPECT_EQ(Sent(), ESC + "|050108" + l.expected + CR);
    }
    host.SetStrap('N', false);

    mv::RawOutput(app->output).PrinterStatus = "F";
    Receive(ESC + "&p6^");
    EXPECT_EQ(Sent(), ESC + "\\p6180" + CR);
    mv::RawOutput(app->output).PrinterStatus = "U";
    Receive(ESC + "&p4^");
    EXPECT_EQ(Sent(), ESC + "\\p4001" + CR);
}

TEST_F(DialogueTest, RequestsThatMakeNoReply)
{
    SetStraps(true, true);
    for (const std::string& request : {ESC + "*s1A", ESC + "*y1^", ESC + "&p5^", ESC + "&p^"}) {
        SCOPED_TRACE(request.substr(1));
        Receive(request);
        EXPECT_EQ(Sent(), "");
    }
    // In local mode the reply is built and handed over, but nothing goes out.
    app->comm.SetRemoteMode(false);
    app->host.input.AppendLocal(ESC + "*s^");
    app->host.PollingCommBuffer();
    EXPECT_EQ(Sent(), "");
}

TEST_F(DialogueTest, CursorSenseInBlockModeAtTheDC1)
{
    SetStraps(false, false);
    mv::RawFunctionKeys(app->fkeys).XmitMode = 4;
    app->fkeys.SetLineTransferMode(false);
    Receive("\r\n\r\n" + ESC + "&a5C");  // window line 2, column 5
    Sent();
    Receive(ESC + "`");
    EXPECT_EQ(Sent(), "");
    Receive(DC1);
    EXPECT_EQ(Sent(), ESC + "&a005c002Y" + RS);
}

} // namespace
} // namespace mvtest
