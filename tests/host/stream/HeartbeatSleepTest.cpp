// The heartbeat's timer runs while a tick has work: with a quiet link and
// nothing waiting it sleeps from one blink step to the next, and a delivery
// wakes it. The link is read as data arrives: a burst is not held for the
// next tick, what it draws is painted once a frame, and a pass reads the
// clock once, not at every line's end.

#include "HostTestSupport.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string ESC = "\x1b";

// A loaded terminal online over a recording link, its heartbeat ticked by
// the link's reading as the main window has it.
class HeartbeatSleepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->shell.Form_Load();
        link = mvtest::GoOnlineOverRecordingLink(*app);
    }
    void TearDown() override { app->host.reading.TickTerminal(false); }
    std::string Line(int L) { return app->mem.TextBuf1()[app->mem.RowOfLine(L)]; }
    bool Ticking() { return app->host.reading.Timer().isActive(); }
    // Ticks run until one finds nothing to do.
    bool Quiet() { return QTest::qWaitFor([&] { return !Ticking(); }, 2000); }

    mvtest::TestApp app{200};
    mv::RecordingTransport* link = nullptr;
};

TEST_F(HeartbeatSleepTest, AQuietLinkLetsTheHeartbeatSleepFromOneBlinkStepToTheNext)
{
    app->host.reading.TickTerminal(true);
    ASSERT_TRUE(Quiet()) << "the heartbeat still ticks with nothing to do";
    // Asleep, the only ticks are the blink steps, at their period.
    const int ticks = app->host.TickCount();
    const bool phase = app->render.BlinkPhase();
    int blinks = 0;
    for (int k = 0; k < 3; ++k) {
        const int before = app->host.TickCount();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->host.TickCount() != before; }, 2000));
        EXPECT_EQ(app->host.BlinkTickCount(), 1) << "the tick a sleeping heartbeat runs is the blink step";
        EXPECT_FALSE(Ticking());
        ++blinks;
    }
    EXPECT_EQ(app->host.TickCount() - ticks, blinks);
    EXPECT_EQ(app->render.BlinkPhase(), !phase);  // three inversions

    // A delivery is read at once and wakes the ticks; once it has been
    // shown they sleep again.
    app->comm.ReceiveFromLink("hello");
    QCoreApplication::processEvents();
    EXPECT_EQ(Line(0).substr(0, 5), "hello");
    EXPECT_TRUE(Ticking());
    EXPECT_TRUE(Quiet());
}

// With nothing to blink (the cursor off, no blinking text in the window)
// the heartbeat does not wake for its blink steps: no tick runs until
// something happens. Blinking text from the host, or a paint that shows the
// cursor again without a poll (a setting), starts the blink steps again.
TEST_F(HeartbeatSleepTest, WithNothingToBlinkNoTickRunsUntilSomethingHappens)
{
    mv::LinkReading& reading = app->host.reading;
    reading.TickTerminal(true);
    auto deepAsleep = [&] { return !Ticking() && !reading.BlinkTimer().isActive(); };
    auto blinking = [&] { return !Ticking() && reading.BlinkTimer().isActive(); };
    ASSERT_TRUE(QTest::qWaitFor(blinking, 2000)) << "the shown cursor blinks";

    // The host turns the cursor off: once its cell is restored, nothing blinks.
    app->comm.ReceiveFromLink(ESC + "*dR");
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor(deepAsleep, 2000)) << "asleep from one blink step to the next with nothing to blink";
    const int ticks = app->host.TickCount();
    const bool phase = app->render.BlinkPhase();
    QTest::qWait(500);
    EXPECT_EQ(app->host.TickCount(), ticks) << "a tick ran with nothing to do";
    EXPECT_EQ(app->render.BlinkPhase(), phase) << "the blink clock runs on while nothing blinks";

    // Local text left by an event with no receive poll of its own (a
    // connection's notice) is shown all the same.
    app->host.input.AppendLocal("<notice>");
    auto shown = [&](const std::string& text) {
        for (int L = 0; L < 24; ++L)
            if (Line(L).find(text) != std::string::npos) return true;
        return false;
    };
    // (The event loop as the program runs it: waiting for events between them.)
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(shown("<notice>")) << "local text waits for a tick that does not come";
    EXPECT_TRUE(QTest::qWaitFor(deepAsleep, 2000));

    // Blinking text: the steps run again, at their period; gone, they stop.
    app->comm.ReceiveFromLink(ESC + "&dAblink" + ESC + "&d@");
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor(blinking, 2000));
    const int blinkTicks = app->host.TickCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->host.TickCount() > blinkTicks; }, 1000)) << "no blink step came";
    app->comm.ReceiveFromLink(ESC + "h" + ESC + "J");
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor(deepAsleep, 2000));

    // A paint with nothing to blink after it (the window drawn again, as
    // after a resize): the ticks run for its upkeep, then sleep again.
    const int before = app->host.TickCount();
    app->mem.MarkAllRowsChanged();
    app->mem.MarkScreenChanged();
    app->render.RequestRepaint();
    app->render.CarryOutRepaint();
    EXPECT_TRUE(Ticking()) << "the heartbeat slept through a change of the window";
    EXPECT_TRUE(QTest::qWaitFor(deepAsleep, 2000));
    EXPECT_GT(app->host.TickCount(), before);

    // The cursor shown again by a paint alone, with no receive poll.
    app->settings.ShowCursorShape();
    app->render.ResetBlinkPhase();
    app->mem.MarkScreenChanged();
    app->render.RequestRepaint();
    app->render.CarryOutRepaint();
    EXPECT_TRUE(Ticking()) << "the paint that shows the cursor did not wake the heartbeat";
    EXPECT_TRUE(QTest::qWaitFor(blinking, 2000));
}

// Only an enhancement's own letter blinks: a run 65 columns long (its
// length, and the row's count, are the byte of the letter A) is not taken
// for blinking text, and nothing wakes for blink steps.
TEST_F(HeartbeatSleepTest, ARunWhoseLengthReadsAsABlinkLetterDoesNotBlink)
{
    mv::LinkReading& reading = app->host.reading;
    reading.TickTerminal(true);
    auto deepAsleep = [&] { return !Ticking() && !reading.BlinkTimer().isActive(); };
    app->comm.ReceiveFromLink(ESC + "*dR" + ESC + "&a0c0R" + ESC + "&dBinverse" + ESC + "&a65C" + ESC + "&d@plain");
    QCoreApplication::processEvents();
    ASSERT_EQ(app->mem.CntlBuf()[app->mem.RowOfLine(0)], std::string("\x41" "B\x41@", 4) + std::string(1, '\0'));
    EXPECT_TRUE(QTest::qWaitFor(deepAsleep, 2000)) << "steps for a blink that nothing shows";
}

TEST_F(HeartbeatSleepTest, WorkForTheTicksKeepsThemRunning)
{
    app->host.reading.TickTerminal(true);
    ASSERT_TRUE(Quiet());
    // ESC @ holds the text after it for a second: the ticks run the poll
    // that shows it once the hold is over, then sleep.
    app->comm.ReceiveFromLink(ESC + "@later");
    QCoreApplication::processEvents();
    ASSERT_GT(app->host.HoldUntil(), 0);
    QTest::qWait(300);
    EXPECT_TRUE(Ticking()) << "asleep while text waits for its hold";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Line(0).find("later") != std::string::npos; }, 3000));
    EXPECT_TRUE(Quiet());
}

TEST_F(HeartbeatSleepTest, ABurstIsReadAsItArrivesAndPaintedAtTheFramesEnd)
{
    double now = 100.0;
    app->platform.SetClock([&] { return now; });
    app->comm.ReceiveFromLink("one\r\n");
    QCoreApplication::processEvents();
    ASSERT_EQ(Line(0), "one");
    EXPECT_FALSE(app->render.RepaintPending()) << "after a quiet spell the delivery is painted at once";
    // 5 ms later: part of a burst, read without waiting for a tick.
    now += 0.005;
    app->comm.ReceiveFromLink("two\r\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(Line(1), "two");
    EXPECT_TRUE(app->render.RepaintPending()) << "the burst's paint waits for the frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->render.RepaintPending(); }, 1000));
    app->platform.SetClock(nullptr);
}

// The frame is counted from the picture last drawn, not from the read that
// held it: text that comes 10 ms after a drawn line waits only for the rest
// of that line's frame, so the first text after a quiet spell (a host's
// prompt after the connection's notice) is not put back by a whole frame.
TEST_F(HeartbeatSleepTest, ABurstsFrameEndsAFrameAfterThePictureLastDrawn)
{
    double now = 100.0;
    app->platform.SetClock([&] { return now; });
    app->comm.ReceiveFromLink("one\r\n");
    QCoreApplication::processEvents();
    ASSERT_FALSE(app->render.RepaintPending());
    now += 0.010;
    app->comm.ReceiveFromLink("two\r\n");
    QCoreApplication::processEvents();
    ASSERT_TRUE(app->host.reading.FrameHeld());
    EXPECT_LE(app->host.reading.FrameLeft(), 6) << "the frame was counted from the read, not from the paint";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->render.RepaintPending(); }, 1000));
    app->platform.SetClock(nullptr);
}

// A frame holds the paints of a burst of host text. A blink step draws no
// host text: the echo of a key typed just after it is drawn at once, not
// held for the rest of the blink's frame.
TEST_F(HeartbeatSleepTest, ABlinkStepOpensNoFrame)
{
    double now = 100.0;
    app->platform.SetClock([&] { return now; });
    app->comm.ReceiveFromLink("one\r\n");
    QCoreApplication::processEvents();
    ASSERT_FALSE(app->render.RepaintPending());
    now += 0.5;
    app->render.BlinkStep();
    app->render.RequestRepaint();
    ASSERT_TRUE(app->render.CarryOutRepaint());
    now += 0.005;
    app->comm.ReceiveFromLink("a");
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->host.reading.FrameHeld()) << "the blink step's paint held the echo for a frame";
    EXPECT_FALSE(app->render.RepaintPending());
    EXPECT_EQ(Line(1).substr(0, 1), "a");
    app->platform.SetClock(nullptr);
}

// Until the window has shown a picture (at the start, or while it is
// hidden), nothing drawn has reached the screen: the next text is drawn at
// once, not held for a frame, and goes on screen with the window's first
// paint. Once the picture is on screen, the frame holds again.
TEST_F(HeartbeatSleepTest, NoFrameIsHeldBeforeTheWindowHasShownAPicture)
{
    double now = 100.0;
    app->platform.SetClock([&] { return now; });
    bool& onScreen = mv::RawRendering(app->render).HeadlessView.onScreen;
    onScreen = false;
    app->comm.ReceiveFromLink("<host contacted>\r\n");
    QCoreApplication::processEvents();
    ASSERT_FALSE(app->render.RepaintPending());
    now += 0.002;
    app->comm.ReceiveFromLink("# ");
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->host.reading.FrameHeld()) << "a picture the screen never showed held the next text back";
    EXPECT_FALSE(app->render.RepaintPending());
    EXPECT_EQ(Line(1).substr(0, 2), "# ");

    onScreen = true;
    app->comm.ReceiveFromLink("a");
    QCoreApplication::processEvents();
    now += 0.002;
    app->comm.ReceiveFromLink("b");
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->host.reading.FrameHeld()) << "with the picture on screen a burst is painted once a frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->render.RepaintPending(); }, 1000));
    app->platform.SetClock(nullptr);
}

TEST_F(HeartbeatSleepTest, APassReadsTheClockOnceNotAtEveryLineEnd)
{
    int reads = 0;
    app->platform.SetClock([&] { ++reads; return 100.0 + reads * 1e-6; });
    std::string lines;
    for (int k = 0; k < 200; ++k) lines += "line " + std::to_string(k) + "\r\n";
    app->comm.ReceiveFromLink(lines);
    reads = 0;
    app->host.PollingCommBuffer();
    EXPECT_NE(mv::WindowDump(*app).find("line 199"), std::string::npos);
    EXPECT_LT(reads, 10);
    app->platform.SetClock(nullptr);
}

} // namespace
