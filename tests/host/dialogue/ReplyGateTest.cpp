// The reply gate on its own: a producer's reply under the handshake straps,
// the host's DC1s, and what goes out, with a recording port in place of the
// terminal.

#include "host/ReplyGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string DC2 = "\x12";

// Records every transmission ("bytes" or "bytes+lf" when auto-LF is allowed)
// and the host-ready steps. Its reply table: kind 7 builds a
// status reply, 1 is a user key's text (which keeps the held key back), 21 a
// forms reply that goes out as it waits, anything else unknown.
struct RecordingPort : mv::ReplyGate::Port {
    std::vector<std::string> sent;
    std::vector<bool> readySteps;  // runHeldKey of each host-ready step

    void Transmit(const std::string& bytes, bool autoLF) override { sent.push_back(bytes + (autoLF ? "+lf" : "")); }
    mv::ReplyGate::Built BuildReply(int kind, mv::ReplyGate& gate) override
    {
        mv::ReplyGate::Built built;
        switch (kind) {
        case 1: built.runHeldKey = false; break;
        case 7: gate.SetReply("STATUS\r"); break;
        case 21: break;
        default: gate.ClearReply(); break;
        }
        return built;
    }
    void HostReadyStep(bool runHeldKey) override { readySteps.push_back(runHeldKey); }
};

std::string Joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : "|") + x;
    return s;
}

// A status request (reply code 7, request class 2) offered to the gate the way
// the terminal's producers do: held, asked for with DC2, or sent at once.
void OfferStatus(mv::ReplyGate& gate, const mv::ReplyGate::Straps& straps)
{
    if (gate.Offer(mv::ReplyGate::RequestKind(7, 2, straps)) != 0) return;
    gate.SetReply("STATUS\r");
    gate.SendNow(true);
}

TEST(ReplyGate, StatusReplyUnderTheStrapsAndTheHostsDC1s)
{
    struct Case {
        const char* name;
        bool G, H;
        bool hostReady;          // a DC1 came before the request
        int dc1s;                // DC1s the host sends afterwards
        const char* atRequest;   // transmitted by the request itself
        const char* afterDC1s;   // transmitted at the DC1s
        bool readyAfter;
    };
    const Case cases[] = {
        {"waits for the DC1", false, false, true, 1, "", "STATUS\r+lf", true},
        {"waits for the DC1 (strap H alone)", false, true, true, 1, "", "STATUS\r+lf", true},
        {"no DC1 yet: keeps waiting", false, false, true, 0, "", "", true},
        {"DC2 at once while the host is ready", true, false, true, 1, "\x12", "STATUS\r+lf", true},
        {"DC2 owed until the next DC1, reply at the one after", true, false, false, 2, "", "\x12|STATUS\r+lf", true},
        {"owed DC2 paid, reply not yet", true, false, false, 1, "", "\x12", false},
        {"no handshake: sent at once", true, true, false, 1, "STATUS\r+lf", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPort port;
        mv::ReplyGate gate;
        gate.Attach(port);
        if (c.hostReady) gate.MarkHostReady();
        mv::ReplyGate::Straps straps;
        straps.G = c.G;
        straps.H = c.H;
        OfferStatus(gate, straps);
        EXPECT_EQ(Joined(port.sent), c.atRequest);
        port.sent.clear();
        for (int k = 0; k < c.dc1s; ++k) gate.OnDC1();
        EXPECT_EQ(Joined(port.sent), c.afterDC1s);
        EXPECT_EQ(gate.DC1Received(), c.readyAfter);
        EXPECT_TRUE(gate.BlockBuffer().empty());
    }
}

TEST(ReplyGate, OwedDC2EndsTheInsertionWithoutTheReadyStep)
{
    RecordingPort port;
    mv::ReplyGate gate;
    gate.Attach(port);
    gate.Hold(-7);
    EXPECT_TRUE(gate.OnDC1());
    EXPECT_EQ(Joined(port.sent), DC2);  // alone, no auto-LF
    EXPECT_TRUE(port.readySteps.empty());  // no unlock, no held key yet
    EXPECT_EQ(gate.BlockDataType(), 7);
    EXPECT_FALSE(gate.OnDC1());
    EXPECT_EQ(gate.BlockDataType(), 0);
    EXPECT_EQ(port.readySteps, std::vector<bool>{true});
}

TEST(ReplyGate, WaitingRepliesAtTheDC1ByKind)
{
    struct Case {
        const char* name;
        std::string waiting;
        int kind;
        const char* sent;
        bool heldKeyRuns;
    };
    const Case cases[] = {
        {"nothing waits: nothing sent, the held key runs", "", 0, "", true},
        {"a forms reply goes out as it waits", "value\r", 21, "value\r+lf", true},
        {"a user key's text goes out, the held key stays back", "LIST\r", 1, "LIST\r+lf", false},
        {"an unknown kind empties the reply", "junk", 99, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPort port;
        mv::ReplyGate gate;
        gate.Attach(port);
        gate.SetReply(c.waiting);
        gate.Hold(c.kind);
        EXPECT_FALSE(gate.OnDC1());
        EXPECT_EQ(Joined(port.sent), c.sent);
        EXPECT_EQ(port.readySteps, std::vector<bool>{c.heldKeyRuns});
        EXPECT_TRUE(gate.BlockBuffer().empty());
        EXPECT_EQ(gate.BlockDataType(), 0);
        EXPECT_TRUE(gate.DC1Received());
    }
}

// A key held for the host may leave a reply of its own: it waits for the next DC1.
TEST(ReplyGate, ReplyLeftByTheHeldKeyWaitsForTheNextDC1)
{
    struct KeyPort : RecordingPort {
        mv::ReplyGate* gate = nullptr;
        void HostReadyStep(bool runHeldKey) override
        {
            RecordingPort::HostReadyStep(runHeldKey);
            gate->SetReply("KEY\r");
            gate->Hold(21);
        }
    } port;
    mv::ReplyGate gate;
    port.gate = &gate;
    gate.Attach(port);
    gate.OnDC1();
    EXPECT_EQ(Joined(port.sent), "");
    EXPECT_EQ(gate.BlockDataType(), 21);
    EXPECT_EQ(gate.BlockBuffer(), "KEY\r");
}

TEST(ReplyGate, RequestKindsOfTheStraps)
{
    using S = mv::ReplyGate::Straps;
    struct Case {
        int datatype;
        S straps;
        int kind;
    };
    const Case cases[] = {
        {2, S{false, false, false, false}, 6},  {2, S{false, true, false, false}, 6},
        {2, S{true, false, false, false}, -6},  {2, S{true, true, false, false}, 0},
        {5, S{false, false, true, false}, -6},  {5, S{false, false, false, false}, 0},
        {3, S{false, false, true, true}, 6},    {3, S{false, false, true, false}, -6},
        {3, S{false, false, false, false}, 0},  {4, S{true, false, false, false}, -6},
        {4, S{false, false, true, false}, 0},   {5, S{false, true, true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.datatype << " G" << c.straps.G << " H" << c.straps.H
                                        << " block" << c.straps.block << " line" << c.straps.lineTransfer);
        EXPECT_EQ(mv::ReplyGate::RequestKind(-6, c.datatype, c.straps), c.kind);
    }
}

// The modified-line and Enter producers: a DC2 sent regardless of the host's
// signal (with CR for line transfers), the line waiting for the DC1 after it.
TEST(ReplyGate, DC2SentOutrightTurnsTheKindPositive)
{
    RecordingPort port;
    mv::ReplyGate gate;
    gate.Attach(port);
    gate.MarkHostReady();
    gate.SetReply("line\r");
    gate.Hold(-19);
    gate.SendDC2(true);
    EXPECT_EQ(Joined(port.sent), DC2 + "\r+lf");
    EXPECT_EQ(gate.BlockDataType(), 19);
    EXPECT_TRUE(gate.DC1Received());  // left as it was
    EXPECT_EQ(gate.BlockBuffer(), "line\r");
    // While the host is busy an owed DC2 is not sent by the producer.
    gate.Hold(-7);
    gate.MarkHostBusy();
    EXPECT_FALSE(gate.AskHostWhenReady());
    EXPECT_EQ(gate.BlockDataType(), -7);
}

} // namespace
