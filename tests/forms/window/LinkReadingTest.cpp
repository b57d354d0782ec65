// The forms window never stops reading the link while it stays up: a fatal
// error of the form whose unload the host's forms application refuses keeps
// the window, and with it the polling that reads the link; a form run ends
// with the polling on in every state of the window. A backlog that paused
// the link's reading is read, and the link reads again.

#include "comm/CommTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "host/HostInput.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

class LinkReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(FormPath()).parent_path());
        std::filesystem::copy_file(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt", FormPath(),
                                   std::filesystem::copy_options::overwrite_existing);
        link = mvtest::GoOnlineOverRecordingLink(*app);
    }
    std::string FormPath() { return app->host.download.FormFilePath(); }

    // The window shown on a screen that takes every size step, and its first
    // tick run: the form is built and the timer polls.
    void Start()
    {
        life.Headless.screenWidth = 1280;
        life.Headless.screenHeight = 1024;
        app->forms.PlexaShow();
        life.PollingTimer_Timer();
    }
    // Bytes from the host as the link delivers them, with its back-pressure.
    void Deliver(const std::string& bytes)
    {
        mv::RawComm(app->comm).NetInBuf += bytes;
        app->host.ApplyBackPressure();
    }
    bool FatalShown()
    {
        for (const std::string& m : app->platform.messages)
            if (m.rfind("Fatal Forms Mode Error", 0) == 0) return true;
        return false;
    }
    // The fatal error came: the window went whatever the host application's
    // state (no improper-exit warning) and the terminal says why.
    void ExpectTerminalGivenBack()
    {
        EXPECT_TRUE(FatalShown());
        EXPECT_TRUE(app->platform.Headless().plainMessages.empty());
        EXPECT_FALSE(app->forms.PlexaWindowActive);
        EXPECT_FALSE(life.Headless.visible);
    }
    // More than the receive queue holds arrives: the link's reading pauses;
    // the window's polling (or the terminal's, once the window has gone)
    // reads it all and the link reads again.
    void ExpectBacklogRead(bool windowUp = true)
    {
        Deliver(std::string(mv::HostInput::Cap + 200000, 'a'));
        ASSERT_TRUE(link->receivePaused);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Once the window has gone, the terminal's heartbeat reads.
                if (!windowUp) app->host.CurBlinkTimer_Timer();
                return !link->receivePaused && app->comm.NetInBuf().empty() && app->host.input.empty();
            },
            10000))
            << "waiting " << app->host.input.size() + app->comm.NetInBuf().size() << " bytes, timer "
            << (life.PollingTimer.isActive() ? "on" : "off");
        EXPECT_EQ(app->forms.PlexaWindowActive, windowUp);
    }

    TestApp app;
    mv::WindowLife& life = app->forms.Life;
    mv::RecordingTransport* link = nullptr;
};

// A downloaded form whose layers cannot be made, read by the window's poll.
// The host application holds the window, yet the form cannot be served.
TEST_F(LinkReadingTest, FatalFormRunWhileTheApplicationRunsGivesTheTerminalBackAndKeepsReading)
{
    Start();
    Deliver(ESC + "%k1U" + ESC + "%kF/BACKGROUND (HEIGHT 2000000000)\r\n/BOX (1 1 5 5)\r\n" + ESC + "%kC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FatalShown(); }, 10000));
    ExpectTerminalGivenBack();
    ExpectBacklogRead(false);
}

// A larger size step whose layers are too large for the form's background
// (5,500 pixels square at 1.25).
TEST_F(LinkReadingTest, FatalResizeWhileTheApplicationRunsGivesTheTerminalBackAndKeepsReading)
{
    WriteFileBytes(FormPath(), "/BACKGROUND (WIDTH 5500 HEIGHT 5500)\r\n/BOX (1 1 5 5)\r\n");
    Start();
    ASSERT_FALSE(FatalShown());
    app->host.download.SetHostFormsAppActive(true);
    life.PXcmd_MouseUp(1, 0);
    ASSERT_EQ(life.SizeIndex, 3);
    ExpectTerminalGivenBack();
    EXPECT_FALSE(life.ResizeInProgress);
    ExpectBacklogRead(false);
}

// The window loaded afresh while it is up (the host showed it again while
// the events of its unload ran), and a form run in the same poll: the window
// gets its first tick and reads on.
TEST_F(LinkReadingTest, WindowLoadedAfreshWhileUpGetsItsFirstTickAndReads)
{
    Start();
    life.Loaded = false;
    Deliver(ESC + "%k1U" + ESC + "%kX" + ESC + "%kF/BOX (1 1 5 5)\r\n" + ESC + "%kC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->host.input.empty() && app->comm.NetInBuf().empty(); }, 10000));
    EXPECT_TRUE(app->forms.PlexaWindowActive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return life.PlexaInitialized; }, 10000));
    ExpectBacklogRead();
}

} // namespace
} // namespace mvtest
