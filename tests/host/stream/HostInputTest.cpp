// The host input on its own, with a recording link and no application: what
// appends and pulls leave waiting, when the cap stops the link's input and
// pauses its reading, which flow-control bytes the waiting amount calls for,
// and which ENQ is answered.

#include "host/HostInput.h"
#include "host/ControlChars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mv::HostInput;

// A serial line with input waiting, whose pause requests are recorded.
class SerialLine : public mv::RecordingTransport {
public:
    SerialLine() { serial = true; }
    std::string input;
    std::vector<bool> pauses;
    bool IsSerial() const override { return true; }
    std::string ReadInput() override
    {
        std::string s;
        s.swap(input);
        return s;
    }
    void SetReceivePaused(bool paused) override { pauses.push_back(paused); }
};

void Trace(void* ctx, const std::string& piece) { static_cast<std::vector<std::string>*>(ctx)->push_back(piece); }

TEST(HostInput, AppendsAndPullsKeepTheirOrder)
{
    struct Case {
        const char* name;
        std::string before;   // local text appended first
        std::string serial;   // waiting on the serial line
        std::string net;      // delivered by a network link
        std::string after;    // local text appended after the pull
        std::string waiting;  // the queue afterwards
    };
    const std::vector<Case> cases = {
        {"nothing", "", "", "", "", ""},
        {"local text only", "ab", "", "", "c", "abc"},
        {"serial then network input", "", "ser", "net", "", "sernet"},
        {"a key before and a notice after host text", "k", "", "host", "\r\n<notice>\r\n", "khost\r\n<notice>\r\n"},
        {"bytes 0 to 255 pass unchanged", std::string("\0\x1b\xff", 3), "", std::string("\x05\x80", 2), "", std::string("\0\x1b\xff\x05\x80", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostInput in;
        SerialLine line;
        line.input = c.serial;
        std::string net = c.net;
        std::vector<std::string> traced;
        in.AppendLocal(c.before);
        EXPECT_TRUE(in.Pull(&line, net, &Trace, &traced));
        in.AppendLocal(c.after);
        EXPECT_EQ(in.Waiting().str(), c.waiting);
        EXPECT_TRUE(net.empty());
        EXPECT_TRUE(line.input.empty());
        std::vector<std::string> expectTraced;
        if (!c.serial.empty()) expectTraced.push_back(c.serial);
        if (!c.net.empty()) expectTraced.push_back(c.net);
        EXPECT_EQ(traced, expectTraced);  // only what came from the link
    }
}

TEST(HostInput, TheCapStopsTheLinkAndPausesItsReading)
{
    HostInput in;
    SerialLine line;
    std::string net;
    in.AppendLocal(std::string(HostInput::Cap, 'x'));
    line.input = "serial";
    net = "network";
    // At the cap nothing is taken, from either source.
    EXPECT_FALSE(in.Pull(&line, net, nullptr, nullptr));
    EXPECT_EQ(in.size(), HostInput::Cap);
    EXPECT_EQ(line.input, "serial");
    EXPECT_EQ(net, "network");

    // Back-pressure counts the network input not yet taken.
    in.ApplyBackPressure(&line, net.size());
    EXPECT_EQ(line.pauses, std::vector<bool>{true});
    EXPECT_FALSE(in.BackPressureMayResume());

    // Between half the cap and the cap the link stays as it is.
    mv::HostInput mid;
    mid.AppendLocal(std::string(HostInput::Cap / 2 + 1, 'y'));
    SerialLine other;
    mid.ApplyBackPressure(&other, 0);
    EXPECT_TRUE(other.pauses.empty());

    // Below half of the cap a paused link resumes.
    in.Discard();
    EXPECT_TRUE(in.BackPressureMayResume());
    in.ApplyBackPressure(&line, 0);
    EXPECT_EQ(line.pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(in.BackPressureMayResume());
    EXPECT_TRUE(in.Pull(&line, net, nullptr, nullptr));
    EXPECT_EQ(in.Waiting().str(), "serialnetwork");

    // No link: nothing to pause.
    in.ApplyBackPressure(nullptr, 5 * HostInput::Cap);
    EXPECT_FALSE(in.BackPressureMayResume());
}

TEST(HostInput, FlowControlBytesFollowTheWaitingAmount)
{
    struct Step {
        std::size_t waiting;
        bool enabled;
        char sent;      // 0: nothing
        bool xoffAfter;
    };
    // One sequence of waiting amounts: DC3 once above the upper mark, DC1
    // once below the lower one, nothing in between or while disabled.
    const std::vector<Step> steps = {
        {HostInput::StopAbove, true, 0, false},
        {HostInput::StopAbove + 1, false, 0, false},
        {HostInput::StopAbove + 1, true, mv::ctl::DC3, true},
        {HostInput::StopAbove + 100, true, 0, true},
        {HostInput::ResumeBelow, true, 0, true},
        {HostInput::ResumeBelow - 1, false, 0, true},
        {HostInput::ResumeBelow - 1, true, mv::ctl::DC1, false},
        {0, true, 0, false},
    };
    HostInput in;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        in.Discard();
        in.AppendLocal(std::string(s.waiting, 'z'));
        EXPECT_EQ(in.FlowControlQuiet(s.enabled), s.sent == 0);
        const char due = in.FlowControlDue(s.enabled);
        EXPECT_EQ(due, s.sent);
        in.FlowControlSent(due);
        EXPECT_EQ(in.XoffSent(), s.xoffAfter);
    }

    // A transmission releases a held host once.
    in.AppendLocal(std::string(HostInput::StopAbove + 1, 'z'));
    ASSERT_EQ(in.FlowControlDue(true), mv::ctl::DC3);
    in.FlowControlSent(mv::ctl::DC3);
    EXPECT_TRUE(in.TakeXoff());
    EXPECT_FALSE(in.TakeXoff());
    EXPECT_FALSE(in.XoffSent());
}

TEST(HostInput, OneEnqIsAnsweredPerCallAndSearchedTextIsNotSearchedAgain)
{
    const std::string ENQ(1, mv::ctl::ENQ);
    HostInput in;
    EXPECT_FALSE(in.TakeEnq(true));  // nothing waiting
    in.AppendLocal("a" + ENQ + "b" + ENQ + "c");
    EXPECT_FALSE(in.TakeEnq(false));  // not answered: left in the text
    EXPECT_EQ(in.size(), 5u);
    EXPECT_TRUE(in.TakeEnq(true));
    EXPECT_EQ(in.Waiting().str(), "ab" + ENQ + "c");
    EXPECT_FALSE(in.EnqQuiet(true));
    EXPECT_TRUE(in.TakeEnq(true));
    EXPECT_EQ(in.Waiting().str(), "abc");
    EXPECT_FALSE(in.TakeEnq(true));
    EXPECT_TRUE(in.EnqQuiet(true));  // all of it searched

    // Text appended later is searched; the searched front is not.
    in.AppendLocal("d" + ENQ);
    EXPECT_FALSE(in.EnqQuiet(true));
    EXPECT_TRUE(in.TakeEnq(true));
    EXPECT_EQ(in.Waiting().str(), "abcd");
}

} // namespace
