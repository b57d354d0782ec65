// The receive poll's handshakes, flow control, back-pressure, single entry,
// the ESC @ hold, the received-text filter, the heartbeat and transmission.

#include "comm/CommTestAccess.h"
#include "host/HostStreamTestAccess.h"
#include "host/HostInputTestAccess.h"
#include "HostTestSupport.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"
#include "output/OutputTestAccess.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

using hosttest::Term;

namespace {

const std::string E = "\x1b";

TEST(ReceivePoll, EnqIsAnsweredOncePerPassBeforeTheLineThatHoldsIt)
{
    struct Row { std::string input; std::string acks; };
    const Row rows[] = {
        // The first ENQ is answered; the second goes with the line and is removed.
        {"\x05\x05" "a\r", "\x06"},
        // Each of the two passes answers the first ENQ then waiting.
        {"a\r\x05\x05\r", "\x06\x06"},
        {"plain\r\n", ""},
    };
    for (const Row& r : rows) {
        Term t;
        t.feed(r.input);
        EXPECT_EQ(t.link->sent, r.acks) << r.input.size();
        EXPECT_EQ(t.line(0).find('\x05'), std::string::npos);
    }
    Term off;
    mv::RawComm(off.app().comm).connection.RespondToEnqFlag = false;
    off.feed("\x05x\r");
    EXPECT_EQ(off.link->sent, "");
}

TEST(ReceivePoll, BellsCloserTogetherThanTheBeepRingOnce)
{
    Term t;
    mv::App& app = t.app();
    double now = 100;
    app.platform.SetClock([&] { return now; });
    app.host.SetBellEnabled(true);
    // A flood, then a status request and its DC1: one beep, and the answer.
    t.feed(std::string(200000, '\x07') + E + "^" + "\x11");
    EXPECT_EQ(app.platform.beepCount, 1);
    EXPECT_FALSE(t.link->sent.empty());
    struct Step {
        double after;  // seconds since the last step
        int beeps;     // beeps so far
    };
    // The next bell rings once the last beep has had its tenth of a second.
    for (const Step s : {Step{0.05, 1}, Step{0.04, 1}, Step{0.02, 2}, Step{0.09, 2}, Step{0.5, 3}}) {
        now += s.after;
        t.feed("\x07\x07");
        EXPECT_EQ(app.platform.beepCount, s.beeps) << now;
    }
    // A bell a whole beep's length after the last beep rings again, one
    // just before that does not (times whose difference is exact).
    Term edge;
    edge.app().platform.SetClock([&] { return now; });
    edge.app().host.SetBellEnabled(true);
    struct At {
        double now;
        int beeps;
    };
    for (const At a : {At{0.1, 1}, At{std::nextafter(0.2, 0.0), 1}, At{0.2, 2}}) {
        now = a.now;
        edge.feed("\x07");
        EXPECT_EQ(edge.app().platform.beepCount, a.beeps) << now;
    }
    edge.app().platform.SetClock(nullptr);
    app.platform.SetClock(nullptr);
}

TEST(ReceivePoll, EnqIsFoundInTextThatReplacedAnAlreadySearchedBacklog)
{
    // The poll searches waiting text for ENQ only once; text that takes the
    // place of a searched backlog (a reset empties it) is searched afresh.
    Term t;
    auto& app = t.app();
    app.comm.ReceiveFromLink("A" + E + "@bcdefghijk");
    app.host.PollingCommBuffer();
    ASSERT_TRUE(app.host.Holding());
    ASSERT_EQ(app.host.input.Waiting().size(), 10u);
    app.host.input.Discard();
    app.host.EndHold();
    t.feed("\x05" "0123456789012\r");
    EXPECT_EQ(t.link->sent, "\x06");
    EXPECT_EQ(t.line(0).find('\x05'), std::string::npos);
}

TEST(ReceivePoll, NetworkFlowControlSendsOneDc3AboveTheHighMarkAndOneDc1BelowTheLowMark)
{
    // The host reads DC3 and DC1 as data: one of each per stop, however many
    // passes the backlog takes above the mark.
    Term t;
    mv::RawComm(t.app().comm).RemoteFlowControl = true;
    std::string lines;
    while (lines.size() < 120000) lines += "0123456789012345678901234567890123456789\r\n";
    t.feed(lines);
    EXPECT_EQ(t.link->sent, "\x13\x11");
    EXPECT_FALSE(t.app().host.input.XoffSent());
}

TEST(ReceivePoll, NetworkInputAboveTheCapPausesTheLinkWhetherOrNotAPollRuns)
{
    Term t;
    auto& app = t.app();
    const std::string block(256 * 1024, 'x');
    // No poll: the data event alone stops the link's reading.
    while (app.comm.NetInBuf().size() <= mv::HostStream::ReceiveBufferCap) {
        EXPECT_FALSE(t.link->receivePaused);
        app.comm.ReceiveFromLink(block);
    }
    EXPECT_TRUE(t.link->receivePaused);

    // Local mode drops the waiting input: reading resumes.
    app.comm.SetRemoteMode(false);
    app.host.PollingCommBuffer();
    EXPECT_TRUE(app.comm.NetInBuf().empty());
    EXPECT_FALSE(t.link->receivePaused);

    // Online, the poll resumes it once it has taken the backlog.
    app.comm.SetRemoteMode(true);
    for (int k = 0; k < 6; ++k) app.comm.ReceiveFromLink(block);
    EXPECT_TRUE(t.link->receivePaused);
    mv::DrainReceive(app, true);
    EXPECT_TRUE(app.host.input.Waiting().empty());
    EXPECT_FALSE(t.link->receivePaused);
}

TEST(ReceivePoll, SerialFlowControlSendsDc3OnceAndResumesWithTwoDc1)
{
    Term t;
    mv::RawComm(t.app().comm).connection.ConnectType = 0;
    t.link->serial = true;
    t.app().host.SetHandShakeMode(1);
    std::string lines;
    while (lines.size() < 60000) lines += "0123456789012345678901234567890123456789\r\n";
    t.link->serialInput = lines;
    mv::DrainReceive(t.app(), true);
    // The transmit routine releases the host first, then the poll's own DC1.
    EXPECT_EQ(t.link->sent, "\x13\x11\x11");
    EXPECT_FALSE(t.app().host.input.XoffSent());
}

TEST(ReceivePoll, ABacklogTakenWholeByAFormDownloadReleasesTheHost)
{
    // The download capture empties the queue in one step, never passing the
    // lower mark with text still waiting: the DC1 must come all the same.
    struct Row { const char* name; bool serial; std::string sent; };
    const Row rows[] = {
        {"network", false, "\x13\x11"},
        {"serial", true, "\x13\x11\x11"},
    };
    for (const Row& r : rows) {
        Term t;
        auto& app = t.app();
        if (r.serial) {
            mv::RawComm(app.comm).connection.ConnectType = 0;
            t.link->serial = true;
            app.host.SetHandShakeMode(1);
        } else {
            mv::RawComm(app.comm).RemoteFlowControl = true;
        }
        const std::string form = E + "%k0F" + std::string(120000, 'Z');
        if (r.serial) {
            t.link->serialInput = form;
            mv::DrainReceive(app, true);
        } else {
            t.feed(form);
        }
        EXPECT_TRUE(app.host.download.Active()) << r.name;
        EXPECT_EQ(t.link->sent, r.sent) << r.name;
        EXPECT_FALSE(app.host.input.XoffSent()) << r.name;
    }
}

TEST(ReceivePoll, PausedDisplayStopsReadingTheLinkAboveTheCap)
{
    Term t;
    auto& app = t.app();
    mv::RawComm(app.comm).RemoteFlowControl = true;  // a running display would send DC3 above 50,000
    mv::RawKeyboard(app.keyboard).DisplayRunning = false;
    const std::string block(256 * 1024, 'x');
    for (int k = 0; k < 12; ++k) {  // 3 MB while paused
        app.comm.ReceiveFromLink(block);
        app.host.PollingCommBuffer();
    }
    EXPECT_LE(app.host.input.Waiting().size(), mv::HostStream::ReceiveBufferCap + block.size());
    EXPECT_GT(app.host.input.Waiting().size(), 50000u);
    EXPECT_TRUE(t.link->receivePaused);
    EXPECT_TRUE(t.link->sent.empty());  // no DC3 from the poll while paused
    EXPECT_FALSE(app.host.input.XoffSent());

    mv::RawKeyboard(app.keyboard).DisplayRunning = true;
    mv::DrainReceive(app, true);
    EXPECT_TRUE(app.host.input.Waiting().empty());
    EXPECT_TRUE(app.comm.NetInBuf().empty());
    EXPECT_FALSE(t.link->receivePaused);
}

TEST(ReceivePoll, CallDuringARunningPollReturnsAndItsTextIsInterpretedByTheRunningPoll)
{
    Term t;
    auto& app = t.app();
    // Code that runs inside the poll (here the link's send of the ENQ's
    // answer) calls the poll, as a key handler or a user key does.
    struct NestingLink : mv::RecordingTransport {
        std::function<void()> onSend;
        void Send(std::string_view bytes) override
        {
            RecordingTransport::Send(bytes);
            std::function<void()> f = std::move(onSend);
            onSend = nullptr;
            if (f) f();
        }
    };
    auto* link = new NestingLink;
    app.comm.AttachLink(std::unique_ptr<mv::Transport>(link));
    t.link = link;
    bool nestedSawRunning = false;
    link->onSend = [&] {
        nestedSawRunning = app.host.PollRunning();
        app.host.input.AppendLocal("KEY");
        app.host.PollingCommBuffer();
        const std::string_view waiting = app.host.input.Waiting().view();
        EXPECT_EQ(waiting.substr(waiting.size() - 3), "KEY");  // returned at once
    };
    t.feed("line\r\n" + E + "H\x05");
    EXPECT_TRUE(nestedSawRunning);
    EXPECT_EQ(link->sent, "\x06");
    EXPECT_EQ(t.line(0), "KEYe");
    EXPECT_FALSE(app.host.PollRunning());
}

TEST(ReceivePoll, EscAtHoldsLaterTextForASecondWithoutBlocking)
{
    Term t;
    auto& app = t.app();
    app.comm.ReceiveFromLink("A" + E + "@B");
    const double before = app.platform.MonotonicSeconds();
    app.host.PollingCommBuffer();
    const double after = app.platform.MonotonicSeconds();
    // The hold is a second from when the poll met ESC @ (however late a
    // busy machine let the poll run), and the poll returned with the hold
    // still on: it did not wait it out.
    EXPECT_LT(after, app.host.HoldUntil());
    EXPECT_GE(app.host.HoldUntil(), before + 1.0 - 0.001);
    EXPECT_LE(app.host.HoldUntil(), after + 1.0 + 0.001);
    EXPECT_EQ(t.line(0), "A");
    EXPECT_TRUE(app.host.Holding());

    app.host.CurBlinkTimer_Timer();  // a tick during the hold interprets nothing
    EXPECT_EQ(t.line(0), "A");

    mv::RawHost(app.host).HoldUntil = app.platform.MonotonicSeconds() - 0.001;  // the second has passed
    app.host.CurBlinkTimer_Timer();
    EXPECT_EQ(t.line(0), "AB");
}

TEST(ReceivePoll, RecordModeShowsControlNamesAndEndsAtTheTerminatorAfterLf)
{
    Term t;
    auto& app = t.app();
    mv::RawOutput(app.output).RecordModeState = 1;
    app.output.SetRecordTerminator(4);
    std::string chunk = "AB\n\x04" "CD";
    app.host.FilterTextChunk(chunk);
    EXPECT_EQ(chunk, std::string("AB\n") + '\0');
    EXPECT_EQ(app.mem.RecordText(), std::string("AB\n") + '\0');
    EXPECT_EQ(app.host.input.Waiting().str(), "CD");

    app.host.input.Discard();
    mv::RawHost(app.host).LastWasLF = false;
    std::string other = "x\x04y\x12z\x1b";
    app.host.FilterTextChunk(other);
    EXPECT_EQ(other, "x<eot>y<dc2>z<esc>");
    EXPECT_EQ(app.mem.RecordText(), "x\x04yz\x1b");  // DC2 is not recorded
    EXPECT_TRUE(app.host.Replies.DC1Received());               // DC2 ran the host-ready step
}

TEST(ReceivePoll, RecordTerminatorAfterLfAcrossChunks)
{
    Term t;
    auto& app = t.app();
    mv::RawOutput(app.output).RecordModeState = 1;
    app.output.SetRecordTerminator(10);
    std::string a = "A\n";
    app.host.FilterTextChunk(a);
    std::string b = "\nB";
    app.host.FilterTextChunk(b);
    EXPECT_EQ(b, std::string(1, '\0'));
    EXPECT_EQ(app.host.input.Waiting().str(), "B");
}

TEST(ReceivePoll, DisplayFunctionsEndOnlyWhenZFollowsEscWithoutAControl)
{
    // Each string is one reception.
    struct Row { std::vector<std::string> receptions; bool stillOn; };
    const Row rows[] = {
        {{E + "&Z"}, false},
        {{E + "\rZ"}, true},
        {{"ab" + E, "Zc"}, false},
        {{"ab" + E, "\rZ"}, true},
        {{"ab" + E, "&", "Z"}, false},
        {{"ab" + E + "&", "\r", "Z"}, true},
    };
    for (const Row& r : rows) {
        Term t;
        auto& app = t.app();
        mv::RawFunctionKeys(app.fkeys).DisplayFunctions = true;
        for (const std::string& c : r.receptions) t.feed(c);
        EXPECT_EQ(app.fkeys.DisplayFunctions(), r.stillOn) << r.receptions.back();
    }
}

TEST(ReceivePoll, Dc2RunsAHeldBackFunctionKey)
{
    Term t;
    auto& app = t.app();
    app.fkeys.SetKeyPath(mv::FunctionKeys::UserKeySet);
    app.fkeys.SetUserKeyString(3, "RUN");
    app.fkeys.SetUserKeyAttr(3, 0);  // Normal: its text goes to the host as typed
    mv::RawFunctionKeys(app.fkeys).PendingFuncKey = 3;
    mv::RawFunctionKeys(app.fkeys).UserKeyAwaitingHost = true;
    t.feed("a\x12" "b");
    EXPECT_EQ(t.link->sent, "RUN");
    EXPECT_EQ(app.fkeys.PendingFuncKey(), -1);
    EXPECT_FALSE(app.fkeys.UserKeyAwaitingHost());
    EXPECT_TRUE(app.host.Replies.DC1Received());
    EXPECT_EQ(t.line(0), "ab");
}

TEST(ReceivePoll, LocalModeDiscardsLinkInput)
{
    Term t;
    t.app().comm.SetRemoteMode(false);
    t.app().comm.ReceiveFromLink("lost");
    t.app().host.PollingCommBuffer();
    EXPECT_TRUE(t.app().comm.NetInBuf().empty());
    EXPECT_EQ(t.line(0), "");
}

TEST(Heartbeat, BlinkStepsEverySixthTickAfterTheFirstSeven)
{
    Term t;
    auto& app = t.app();
    const bool phase0 = app.render.BlinkPhase();
    std::vector<int> cycles;
    for (int tick = 1; tick <= 19; ++tick) {
        app.host.CurBlinkTimer_Timer();
        cycles.push_back(app.render.BlinkCycle());
    }
    // Steps on ticks 7, 13 and 19: the cycle runs 1, 2, 3, 1.
    EXPECT_EQ(cycles[5], 1);
    EXPECT_EQ(cycles[6], 2);
    EXPECT_EQ(cycles[12], 3);
    EXPECT_EQ(cycles[18], 1);
    EXPECT_EQ(app.render.BlinkPhase(), !phase0);  // three inversions
}

TEST(Heartbeat, FormsWindowUpStopsThePollAndTheBlinkClock)
{
    Term t;
    auto& app = t.app();
    for (int k = 0; k < 3; ++k) app.host.CurBlinkTimer_Timer();
    const int count = app.host.BlinkTickCount();
    app.host.reading.JoinForms();
    app.comm.ReceiveFromLink("later");
    for (int k = 0; k < 10; ++k) app.host.CurBlinkTimer_Timer();
    EXPECT_EQ(app.host.BlinkTickCount(), count);
    EXPECT_EQ(t.line(0), "");
    app.host.reading.LeaveForms();
    app.host.CurBlinkTimer_Timer();
    EXPECT_EQ(app.host.BlinkTickCount(), count + 1);  // resumes where it stopped
    EXPECT_EQ(t.line(0), "later");
}

// A step of the tick that fails (here the receive poll: the serial line
// cannot be read) is written to the trace and reported once while it
// lasts: the ticks go on without it, and once it has run through again a
// new failure is reported anew.
TEST(Heartbeat, AFailingStepIsTracedAndReportedOnceWhileItLasts)
{
    struct FailingLine : mv::RecordingTransport {
        std::string failure;
        std::string ReadInput() override
        {
            if (!failure.empty()) throw std::runtime_error(failure);
            return RecordingTransport::ReadInput();
        }
    };
    Term t;
    mv::App& app = t.app();
    auto* line = new FailingLine;
    line->serial = true;
    app.comm.AttachLink(std::unique_ptr<mv::Transport>(line));
    t.link = line;
    app.shell.Files().MakeProgramFolders();
    mv::RawOutput(app.output).TraceMode = true;
    app.output.DebugLogMode();
    const std::vector<mv::Platform::ErrorWindowRecord>& reports = app.platform.errorWindows;

    line->failure = "the line cannot be read";
    for (int tick = 0; tick < 5; ++tick) app.host.CurBlinkTimer_Timer();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].line.find("PollingCommBuffer"), std::string::npos) << reports[0].line;
    EXPECT_EQ(reports[0].message, "the line cannot be read");
    EXPECT_EQ(app.host.BlinkTickCount(), 5) << "the ticks go on past it";

    line->failure.clear();
    line->serialInput = "back\r\n";
    app.host.CurBlinkTimer_Timer();
    EXPECT_EQ(t.line(0), "back");
    EXPECT_EQ(reports.size(), 1u);

    line->failure = "the line cannot be read";
    for (int tick = 0; tick < 3; ++tick) app.host.CurBlinkTimer_Timer();
    EXPECT_EQ(reports.size(), 2u);

    mv::RawOutput(app.output).TraceMode = false;
    app.output.DebugLogMode();
    std::ifstream in(app.output.TraceFilePath());
    int traced = 0;
    for (std::string l; std::getline(in, l);)
        if (l.find("PollingCommBuffer: the line cannot be read") != std::string::npos) ++traced;
    EXPECT_EQ(traced, 2);
}

TEST(Heartbeat, TickRunsThePoll)
{
    Term t;
    t.app().comm.ReceiveFromLink("tick");
    t.app().host.CurBlinkTimer_Timer();
    EXPECT_EQ(t.line(0), "tick");
}

// After a dense burst has been read, the receive queue, the network input
// and the transmit text give back what the burst grew.
TEST(ReceivePoll, ABurstGivesBackItsStorageOnceItHasBeenRead)
{
    Term t;
    mv::App& a = t.app();
    const std::size_t kept = mv::ReceiveQueue::KeptCapacity;
    std::string burst;
    for (int k = 0; burst.size() < (3u << 20); ++k)
        burst += E + "&a" + std::to_string(k % 24) + "r" + std::to_string(k % 70) + "C" + E + "&dBab" + E +
                 "&d@cd" + (k % 10 == 0 ? E + "K" : "");
    // Delivered in 64 KB pieces before a poll runs, as while the window was busy.
    for (std::size_t at = 0; at < burst.size(); at += 65536) a.comm.ReceiveFromLink(std::string_view(burst).substr(at, 65536));
    EXPECT_GT(a.comm.NetInBuf().capacity(), kept);
    a.host.PollingCommBuffer();
    for (const char* after : {"the burst was read", "more text arrived and was read"}) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(a.host.input.empty());
        ASSERT_TRUE(a.comm.NetInBuf().empty());
        EXPECT_LE(mv::RawInput(a.host.input).Queue().capacity(), kept);
        EXPECT_LE(a.comm.NetInBuf().capacity(), kept);
        a.comm.ReceiveFromLink("\r\nend");
        a.host.PollingCommBuffer();
    }
    EXPECT_NE(mv::WindowDump(a).find("end"), std::string::npos);

    // A long transmission (a large paste).
    a.comm.xmitchar(std::string(1u << 20, 'p'), false);
    EXPECT_EQ(t.link->sent.size(), 1u << 20);
    EXPECT_LE(a.comm.XmitString().capacity(), 64u * 1024);
}

TEST(Transmit, AutoLineFeedLocalModeAndNoLink)
{
    Term t;
    auto& comm = t.app().comm;
    comm.SetAutoLF(true);
    comm.xmitchar(std::string("a\rb\r\0\nc", 7), true);
    EXPECT_EQ(t.link->sent, std::string("a\r\0\nb\r\0\nc", 9));
    t.link->sent.clear();
    comm.xmitchar("a\r", false);
    EXPECT_EQ(t.link->sent, "a\r");
    t.link->sent.clear();
    comm.SetRemoteMode(false);
    comm.xmitchar("x", false);
    comm.SetRemoteMode(true);
    t.link->open = false;
    comm.xmitchar("y", false);
    EXPECT_EQ(t.link->sent, "");
}

TEST(Transmit, SerialRestartAndChunksAreTracedAsTheirOwnLines)
{
    struct Row { int connectType; bool xoff; int tracedLines; std::string sentPrefix; };
    const Row rows[] = {
        {0, true, 4, "\x11"},  // serial: DC1 first, then 50 + 50 + 20
        {0, false, 3, ""},
        {1, true, 1, ""},       // network: one chunk, XoffSent left alone
    };
    const std::string text(120, 'x');
    for (const Row& r : rows) {
        Term t;
        auto& app = t.app();
        mv::RawComm(app.comm).connection.ConnectType = r.connectType;
        t.link->serial = r.connectType == 0;
        mv::RawInput(app.host.input).SetXoffSent(r.xoff);
        mv::RawOutput(app.output).TraceStartTime = app.platform.MonotonicSeconds();
        mv::RawOutput(app.output).TraceMode = true;
        app.output.DebugLogMode();
        app.comm.xmitchar(text, true);
        app.comm.xmitchar("", true);  // an empty text traces nothing
        mv::RawOutput(app.output).TraceMode = false;
        app.output.DebugLogMode();

        EXPECT_EQ(t.link->sent, r.sentPrefix + text);
        EXPECT_EQ(app.host.input.XoffSent(), r.connectType != 0 && r.xoff);
        EXPECT_TRUE(app.comm.XmitString().empty());
        std::ifstream in(app.output.TraceFilePath());
        int traced = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("Transmitted:") != std::string::npos) ++traced;
        EXPECT_EQ(traced, r.tracedLines) << "connect type " << r.connectType << " xoff " << r.xoff;
    }
}

TEST(CursorSense, DeferredUntilTheHostsDc1WithoutStrapG)
{
    Term t;
    t.feed(E + "a");
    EXPECT_EQ(t.link->sent, "");
    EXPECT_EQ(t.app().host.Replies.BlockDataType(), 4);
}

} // namespace
