// A long form keeps the window responsive while it is read: events run
// between the script's lines. What the user does meanwhile acts on the form
// once it has been read (a new size, a reload, a maximise); a form the host
// began meanwhile is not built into by the run it interrupted.

#include "support/TestApp.h"

#include "comm/CommTestAccess.h"
#include "forms/WindowLifeTestAccess.h"
#include "comm/Transport.h"
#include "forms/FormsModel.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

class LongRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, "/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/CHECK (10 10 first)\r\n");
        GoOnlineOverRecordingLink(*app);
        life.Headless().screenWidth = 1280;
        life.Headless().screenHeight = 1024;
        app->forms.PlexaShow();
        life.PollingTimer_Timer();
        ASSERT_TRUE(life.PlexaInitialized());
        // Each reading of the run's clock is 5 ms of work, and no run is cut
        // short for it.
        app->forms.Script.Calls().Clock = [this] { return now += 0.005; };
        app->forms.Script.SetRunTimeLimit(1e9);
        // The action given is posted as a run starts (its first line in the
        // debug log), so it comes with the first events the run lets run.
        mv::forms::DebugSink log = app->forms.Script.Calls().Debug;
        app->forms.Script.Calls().Debug = [this, log](mv::forms::DebugCategory c, const std::string& type,
                                              const std::string& text) {
            if (type == "enter" && text == "InterpretScript" && duringRun) {
                QTimer::singleShot(0, [this, action = std::move(duringRun)] {
                    ranWhileReading = app->forms.Script.Running();
                    action();
                });
                duringRun = nullptr;
            }
            if (log) log(c, type, text);
        };
    }
    // A form of many drawing lines with check boxes among them, the last one
    // named "last".
    static std::string LongForm()
    {
        std::string s = "/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n";
        for (int i = 0; i < 3000; ++i) {
            s += "/BOX (" + std::to_string(i % 700) + " 300 " + std::to_string(i % 700 + 20) + " 320)\r\n";
            if (i % 100 == 99)
                s += "/CHECK (" + std::to_string(10 + 20 * (i / 100)) + " 10 c" + std::to_string(i / 100) + ")\r\n";
        }
        return s + "/CHECK (10 200 last)\r\n";
    }
    static constexpr int kLongFormObjects = 31;
    // The host sends the form; the window's poll reads and runs it.
    void Download(const std::string& form)
    {
        mv::RawComm(app->comm).NetInBuf += ESC + "%k1U" + ESC + "%kF" + form + ESC + "%kC";
    }
    int ObjectNamed(const std::string& name)
    {
        mv::forms::FormsModel& m = app->forms.Model;
        for (int i = 1; i <= m.ObjectCount(); ++i) {
            std::string n;
            if (m.EntryName(i, n) && n == name) return i;
        }
        return 0;
    }
    // Nothing more to read and nothing left to carry out.
    bool Settled()
    {
        return app->comm.NetInBuf().empty() && app->host.input.empty() && !app->forms.Script.Running() &&
               !life.ResizeInProgress() && life.SizeIndex() == life.OldSizeIndex();
    }

    TestApp app;
    mv::WindowLife& life = app->forms.Life;
    double now = 1000;
    std::function<void()> duringRun;
    bool ranWhileReading = false;
};

TEST_F(LongRunTest, WhatTheUserDoesWhileAFormIsReadActsOnTheWholeForm)
{
    struct Case {
        const char* what;
        std::function<void(mv::WindowLife&)> action;
        int sizeIndex;  // the size step the form ends at
    };
    const Case cases[] = {
        {"an event", [](mv::WindowLife&) {}, 2},
        {"the size button", [](mv::WindowLife& w) { w.PXcmd_MouseUp(1, 0); }, 3},
        {"the reload button", [](mv::WindowLife& w) { w.PXcmd_MouseUp(2, 0); }, 2},
        {"the window maximised",
         [](mv::WindowLife& w) {
             w.Headless().SetWindowState(2);
             w.Form_Resize();
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ranWhileReading = false;
        duringRun = [this, &c] { c.action(life); };
        Download(LongForm());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ranWhileReading; }, 10000)) << "no events ran while the form was read";
        ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(); }, 20000));
        QTest::qWait(100);  // a follow-up would come within this
        ASSERT_TRUE(Settled());
        EXPECT_EQ(life.SizeIndex(), c.sizeIndex);
        mv::forms::FormsModel& m = app->forms.Model;
        EXPECT_EQ(m.ObjectCount(), kLongFormObjects);
        EXPECT_GT(ObjectNamed("last"), 0);
        EXPECT_FALSE(app->forms.Script.Replaced());
        EXPECT_TRUE(app->host.reading.FormsReads());
        // Back to a normal window at the first step for the next case.
        life.Headless().SetWindowState(0);
        RawLife(life).SizeIndex = 2;
        life.Form_Resize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(); }, 20000));
    }
}

// A window whose size changes while a long form is built is built again for
// its new size, but not before the window has read the link once: a user who
// keeps resizing during long builds does not hold the host from one build to
// the next.
TEST_F(LongRunTest, TheLinkIsReadBetweenABuildAndItsFollowUpForANewSize)
{
    std::vector<int> pollsAtRunStart;
    mv::forms::DebugSink log = app->forms.Script.Calls().Debug;
    app->forms.Script.Calls().Debug = [this, log, &pollsAtRunStart](mv::forms::DebugCategory c, const std::string& type,
                                                            const std::string& text) {
        if (type == "enter" && text == "InterpretScript") pollsAtRunStart.push_back(life.PollCount());
        if (log) log(c, type, text);
    };
    duringRun = [this] {
        life.Headless().SetWindowState(2);
        life.Form_Resize();
    };
    Download(LongForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranWhileReading; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAtRunStart.size() >= 2 && Settled(); }, 20000));
    EXPECT_GT(pollsAtRunStart[1], pollsAtRunStart[0]) << "the follow-up build came before the link was read";
    EXPECT_EQ(life.SizeIndex(), 4);
    EXPECT_EQ(app->forms.Model.ObjectCount(), kLongFormObjects);
}

TEST_F(LongRunTest, AFormTheHostBeginsWhileOneIsReadIsNotBuiltIntoByThatRun)
{
    // The next form's download begins under the run (its start empties the
    // objects): the run stops, and the window reads on.
    duringRun = [this] { app->forms.Model.InitializeObjects(); };
    Download(LongForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranWhileReading; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->forms.Script.Running(); }, 20000));
    EXPECT_TRUE(app->forms.Script.Replaced());
    EXPECT_EQ(app->forms.Model.ObjectCount(), 0) << "the old run built into the new form's objects";
    EXPECT_EQ(ObjectNamed("last"), 0);
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(app->host.reading.FormsReads());
    // The host's next form is read and built.
    Download("/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/CHECK (10 10 next)\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ObjectNamed("next") > 0; }, 10000));
}

// The screen changes under a long form and the window's tick rebuilds it;
// the program is told to end (SIGTERM at a logout) while the rebuild lets
// events run, and the host's next form, which names its resource server's
// login, arrives meanwhile. The poll that follows the rebuild in the same
// tick takes nothing more from the host: the form waits unread.
TEST_F(LongRunTest, ASignalWhileTheFormIsRebuiltLeavesTheHostsNextFormUnread)
{
    Download(LongForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(); }, 20000));
    const std::string secret = "s3cret-pw";
    const std::string next = ESC + "%k1U" + ESC + "%k0F/RESOURCES (logo.gif)\r\n" +
                             "/RESOURCESERVER (ftp://127.0.0.1/ USER clerk PASSWORD " + secret + ")\r\n" + ESC +
                             "%kC";
    ranWhileReading = false;
    duringRun = [&] {
        app->comm.ReceiveFromLink(next);
        app->shell.Errors().ReportErrorsToConsole();
        app->shell.StartUpWindow().UnloadStartUpWindow();
    };
    life.Headless().screenWidth = 1024;
    life.PollingTimer_Timer();
    ASSERT_TRUE(ranWhileReading) << "no events ran while the form was rebuilt";
    ASSERT_TRUE(app->shell.ShutDownDone());
    EXPECT_EQ(app->comm.NetInBuf(), next) << "the host's next form was read after the exit began";
    EXPECT_TRUE(app->host.input.empty());
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_EQ(ReadFileBytes(app->host.download.FormFilePath()).find(secret), std::string::npos);
}

} // namespace
} // namespace mvtest
