// Receive flow control belongs to whoever reads the link. A DC3 sent while
// one window reads is followed by its DC1 once the queue has drained, when
// the other window reads by then; and a host held by a DC3 is released when
// the forms window goes, at a hard reset (whether or not it connects anew)
// and before a new connection. No DC1 goes out that no DC3 came before, and
// each link gets its own pair.

#include "comm/CommTestAccess.h"
#include "forms/WindowLifeTestAccess.h"
#include "host/HostInputTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "host/HostInput.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

// A form of about size bytes: two objects and many comment lines.
std::string LargeForm(std::size_t size)
{
    std::string form = "/CAPTION (Order entry)\r\n/ENTRYBOX (20 20 20 name)\r\n";
    while (form.size() < size) form += "; a note the form's author left for the next one to read it, kept\r\n";
    return form;
}

// A recording link whose bytes stay in the rig's log after the link is gone
// (a new connection drops it), one entry per connection in order.
class KeptLink : public mv::RecordingTransport {
public:
    explicit KeptLink(std::vector<std::string>& log) : log_(log), index_(log.size()) { log_.emplace_back(); }
    void Send(std::string_view bytes) override
    {
        RecordingTransport::Send(bytes);
        log_[index_].append(bytes);
    }

private:
    std::vector<std::string>& log_;
    std::size_t index_;
};

// The program loaded and online over a network link with remote flow
// control agreed (or not), the terminal reading.
struct Rig {
    explicit Rig(bool remoteFlow)
    {
        std::filesystem::create_directories(std::filesystem::path(app->host.download.FormFilePath()).parent_path());
        WriteFileBytes(app->host.download.FormFilePath(), LargeForm(0));
        app->shell.Form_Load();
        mvtest::GoOnlineOverRecordingLink(*app);
        app->comm.SetLinkOpener([this] { return std::make_unique<KeptLink>(sent); });
        app->comm.Connect_Click();
        mv::RawComm(app->comm).RemoteFlowControl = remoteFlow;
        app->host.CurBlinkTimer_Timer();
        life.Headless().screenWidth = 1280;
        life.Headless().screenHeight = 1024;
    }
    // The bytes from the host as the link delivers them.
    void Deliver(const std::string& bytes)
    {
        mv::RawComm(app->comm).NetInBuf += bytes;
        app->host.ApplyBackPressure();
    }
    // The forms window comes up over the cached form; its first tick builds it.
    void ShowWindow()
    {
        app->forms.PlexaShow();
        life.PollingTimer_Timer();
    }
    // The window reads until nothing waits and no DC3 is outstanding (its
    // timer ticks it).
    bool WindowDrains()
    {
        return QTest::qWaitFor(
            [&] {
                return life.PlexaInitialized() && app->host.input.empty() && app->comm.NetInBuf().empty() &&
                       !app->host.input.XoffSent();
            },
            10000);
    }
    // The flow-control bytes each connection was sent, in order.
    std::vector<std::string> Flow() const
    {
        std::vector<std::string> out;
        for (const std::string& s : sent) {
            std::string flow;
            for (char c : s)
                if (c == '\x11' || c == '\x13') flow += c;
            out.push_back(flow);
        }
        return out;
    }

    std::vector<std::string> sent;
    TestApp app;
    mv::WindowLife& life = app->forms.Life;
};

TEST(ReceiveFlow, ADC3IsFollowedByItsDC1WhicheverWindowReads)
{
    const std::string dc3 = "\x13", dc1 = "\x11", both = dc3 + dc1;
    struct Case {
        const char* name;
        bool remoteFlow;
        std::function<void(Rig&)> run;
        std::vector<std::string> want;  // flow-control bytes, by connection
    } cases[] = {
        {"the terminal's poll captures a 60 KB form, the window's poll drains it", true,
         [](Rig& r) {
             r.Deliver(ESC + "%k1U" + ESC + "%kF" + LargeForm(60000) + ESC + "%kC");
             r.app->host.CurBlinkTimer_Timer();
             ASSERT_TRUE(r.app->forms.PlexaWindowActive());
             ASSERT_TRUE(r.WindowDrains());
         },
         {both}},
        {"the window's poll takes a 220 KB form", true,
         [](Rig& r) {
             r.ShowWindow();
             r.Deliver(ESC + "%k1U" + ESC + "%kF" + LargeForm(220000) + ESC + "%kC");
             ASSERT_TRUE(r.WindowDrains());
             EXPECT_TRUE(r.app->forms.PlexaWindowActive());
         },
         {both}},
        {"the terminal's poll takes a burst while its window reads", true,
         [](Rig& r) {
             r.Deliver(std::string(60000, 'a') + "\r\n");
             r.app->host.CurBlinkTimer_Timer();
             ASSERT_TRUE(r.app->host.input.empty());
         },
         {both}},
        {"no remote flow control: a 60 KB form sends neither", false,
         [](Rig& r) {
             r.Deliver(ESC + "%kF" + LargeForm(60000) + ESC + "%kC");
             r.app->host.CurBlinkTimer_Timer();
             ASSERT_TRUE(r.WindowDrains());
         },
         {""}},
        // The host's request to close comes with a backlog behind it that is
        // the terminal's to read: the window's going releases the host.
        {"the forms window goes while a DC3 is outstanding", true,
         [](Rig& r) {
             r.ShowWindow();
             mv::RawInput(r.app->host.input).SetXoffSent(true);
             r.Deliver(ESC + "%kR" + std::string(30000, 'a'));
             r.life.PollingTimer_Timer();  // reads the request
             r.life.PollingTimer_Timer();  // goes
             ASSERT_FALSE(r.app->forms.PlexaWindowActive());
             ASSERT_GE(r.app->host.input.size(), mv::HostInput::ResumeBelow) << "the terminal has not read yet";
         },
         {dc1}},
        {"the forms window goes with no DC3 outstanding", true,
         [](Rig& r) {
             r.ShowWindow();
             r.Deliver(ESC + "%kR" + std::string(30000, 'a'));
             r.life.PollingTimer_Timer();
             r.life.PollingTimer_Timer();
             ASSERT_FALSE(r.app->forms.PlexaWindowActive());
         },
         {""}},
        {"a hard reset while a DC3 is outstanding", true,
         [](Rig& r) {
             mv::RawInput(r.app->host.input).SetXoffSent(true);
             r.app->shell.ResetHard_Click();
         },
         {dc1, ""}},
        {"a hard reset with no DC3 outstanding", true, [](Rig& r) { r.app->shell.ResetHard_Click(); }, {"", ""}},
        // A script's session to the host it is on keeps its connection
        // through a hard reset: the reset itself releases the host.
        {"a hard reset that keeps the connection while a DC3 is outstanding", true,
         [](Rig& r) {
             r.app->shell.ScriptConnectAddr = "hosta";
             mv::RawComm(r.app->comm).RemoteHost = "hosta";
             mv::RawInput(r.app->host.input).SetXoffSent(true);
             r.app->shell.ResetHard_Click();
         },
         {dc1}},
        {"a new connection while a DC3 is outstanding", true,
         [](Rig& r) {
             mv::RawInput(r.app->host.input).SetXoffSent(true);
             r.app->comm.Connect_Click();
             // The new host was never stopped: its backlog gets a pair of its own.
             r.Deliver(std::string(60000, 'a') + "\r\n");
             r.app->host.CurBlinkTimer_Timer();
         },
         {dc1, both}},
        {"a new connection with no DC3 outstanding", true, [](Rig& r) { r.app->comm.Connect_Click(); }, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.remoteFlow);
        ASSERT_EQ(rig.sent.size(), 1u);
        c.run(rig);
        EXPECT_EQ(rig.Flow(), c.want);
        EXPECT_FALSE(rig.app->host.input.XoffSent());
    }
}

} // namespace
} // namespace mvtest
