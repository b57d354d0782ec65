// One reader of the link at a time, and one that never stops: a form that
// cannot be served gives the terminal back whatever the host application's
// state, inside the window's own tick, and only the terminal reads on; a
// form run ends with the window reading in every state of it; a window that
// stops reading is a fault, and the link is read in its place. A backlog
// that paused the link's reading is read, and the link reads again.

#include "comm/CommTestAccess.h"
#include "forms/WindowLifeTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "host/HostInput.h"

#include <QObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

// A desktop whose message box is modal as the real one is: events run
// while it is up (whileUp stands for the user reading it).
class ModalBoxDesktop : public mv::DesktopPort {
public:
    explicit ModalBoxDesktop(mv::RecordingDesktop& record) : record_(record) {}
    void Beep() override { record_.Beep(); }
    bool OpenFile(const std::string& path) override { return record_.OpenFile(path); }
    bool OpenUrl(const std::string& url) override { return record_.OpenUrl(url); }
    void MessageBox(const std::string& title, const std::string& text) override
    {
        record_.MessageBox(title, text);
        ++boxes;
        if (whileUp) whileUp();
    }
    void ErrorWindow(const std::string& caption, const std::string& message, const std::string& line) override
    {
        record_.ErrorWindow(caption, message, line);
    }
    void OpenPlainMessage(const std::string& title, const std::string& text, std::function<void()> closed) override
    {
        record_.OpenPlainMessage(title, text, std::move(closed));
    }
    std::function<void()> whileUp;
    int boxes = 0;

private:
    mv::RecordingDesktop& record_;
};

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
    static std::string SampleForm()
    {
        return mvtest::ReadFileBytes(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt");
    }
    std::string Waiting() { return app->host.input.Waiting().str(); }

    // The window shown on a screen that takes every size step, and its first
    // tick run: the form is built and the timer polls.
    void Start()
    {
        life.Headless().screenWidth = 1280;
        life.Headless().screenHeight = 1024;
        app->forms.PlexaShow();
        life.PollingTimer_Timer();
    }
    // After the main window's load, online again: a form 5,500 pixels square
    // started while the host application runs.
    void StartALargeFormAfterTheLoad()
    {
        app->shell.Form_Load();
        link = mvtest::GoOnlineOverRecordingLink(*app);
        WriteFileBytes(FormPath(), "/BACKGROUND (WIDTH 5500 HEIGHT 5500)\r\n/BOX (1 1 5 5)\r\n");
        Start();
        app->host.download.SetHostFormsAppActive(true);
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
        EXPECT_FALSE(app->forms.PlexaWindowActive());
        EXPECT_FALSE(life.Headless().visible);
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
            << "waiting " << app->host.input.size() + app->comm.NetInBuf().size() << " bytes, "
            << (app->host.reading.FormsReads() ? "the window reads" : "the terminal reads");
        EXPECT_EQ(app->forms.PlexaWindowActive(), windowUp);
    }

    // The failed size step of a 5,500-pixel form while the host application
    // runs; while the user reads the fatal message (the window's ticks poll
    // meanwhile) the host sends its next form and the value line after it,
    // in the writes given, a while apart. Once the box is closed the next
    // form opens and its value reaches it whole; the terminal never shows
    // the line as text. terminalPolls: the terminal's poll is called
    // meanwhile as a key's local text calls it, outside the readers' turns.
    void ExpectTheValueAfterTheBoxInTheNextForm(const std::vector<std::string>& writes, bool terminalPolls)
    {
        StartALargeFormAfterTheLoad();
        ModalBoxDesktop desktop(app->platform.Headless());
        bool sent = false;
        desktop.whileUp = [&] {
            if (sent) return;
            sent = true;
            for (const std::string& bytes : writes) {
                Deliver(bytes);
                for (int tick = 0; tick < 10; ++tick) {
                    life.PollingTimer_Timer();
                    QTest::qWait(5);
                }
            }
            if (terminalPolls) app->host.PollingCommBuffer();
        };
        app->platform.SetDesktop(&desktop);
        life.PXcmd_MouseUp(1, 0);
        app->platform.SetDesktop(nullptr);
        ASSERT_TRUE(sent);

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                app->host.CurBlinkTimer_Timer();
                return app->forms.PlexaWindowActive() && life.PlexaInitialized() && app->host.input.empty() &&
                       app->comm.NetInBuf().empty() && app->forms.Model.ObjectCount() > 0;
            },
            10000))
            << "window " << app->forms.PlexaWindowActive() << ", waiting " << app->host.input.size() << " bytes";
        QTest::qWait(50);
        EXPECT_EQ(desktop.boxes, 1);
        EXPECT_EQ(life.Headless().caption, "Order entry");
        ASSERT_NE(app->forms.Model.CursorAt(1), nullptr);
        EXPECT_EQ(app->forms.Model.CursorAt(1)->Text, "after the box");
        const mv::DisplayMemory& mem = app->mem;
        for (int r = 0; r <= mem.LastRow(); ++r) {
            const std::string& row = mem.TextBuf1()[static_cast<std::size_t>(r)];
            EXPECT_EQ(row.find("the box"), std::string::npos) << "row " << r << ": " << row;
        }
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
// (5,500 pixels square at 1.25). While the user reads the fatal message (a
// modal box: events run) the window reads the link; then the terminal
// does. The host's next form opens the window afresh, and it reads as well.
TEST_F(LinkReadingTest, FatalResizeWhileTheApplicationRunsGivesTheTerminalBackAndKeepsReading)
{
    WriteFileBytes(FormPath(), "/BACKGROUND (WIDTH 5500 HEIGHT 5500)\r\n/BOX (1 1 5 5)\r\n");
    Start();
    ASSERT_FALSE(FatalShown());
    app->host.download.SetHostFormsAppActive(true);
    ModalBoxDesktop desktop(app->platform.Headless());
    desktop.whileUp = [&] { ExpectBacklogRead(); };
    app->platform.SetDesktop(&desktop);
    life.PXcmd_MouseUp(1, 0);
    app->platform.SetDesktop(nullptr);
    ASSERT_EQ(life.SizeIndex(), 3);
    EXPECT_EQ(desktop.boxes, 1);
    ExpectTerminalGivenBack();
    ExpectBacklogRead(false);

    Deliver(ESC + "%kF" + SampleForm() + ESC + "%kC");
    for (int tick = 0; tick < 10 && !app->forms.PlexaWindowActive(); ++tick) app->host.CurBlinkTimer_Timer();
    ASSERT_TRUE(app->forms.PlexaWindowActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return life.PlexaInitialized(); }, 10000));
    EXPECT_TRUE(life.Headless().visible);
    ExpectBacklogRead();
}

// The same failed size step, and the host's next form comes while the user
// reads the fatal message, read by the window's ticks. The box is the only
// one: the failed window does not run the next form into its layers, which
// could not be made; once the box is closed it goes, and the next form opens
// in the window afresh, once. Nothing of the form reaches the terminal as
// text.
TEST_F(LinkReadingTest, TheHostsNextFormSentWhileTheFatalSizeBoxIsUpOpensAfreshOnce)
{
    StartALargeFormAfterTheLoad();
    ModalBoxDesktop desktop(app->platform.Headless());
    bool sent = false;
    desktop.whileUp = [&] {
        if (sent) return;  // a second box: nothing more is sent
        sent = true;
        Deliver(ESC + "%kF" + SampleForm() + ESC + "%kC");
        // The user reads the box: the window's ticks poll meanwhile.
        for (int tick = 0; tick < 20; ++tick) {
            app->forms.Life.PollingTimer_Timer();
            QTest::qWait(5);
        }
    };
    app->platform.SetDesktop(&desktop);
    const int shows = app->forms.PlexaShowCount();
    life.PXcmd_MouseUp(1, 0);
    app->platform.SetDesktop(nullptr);
    ASSERT_TRUE(sent);
    EXPECT_EQ(desktop.boxes, 1) << (app->platform.messages.empty() ? "" : app->platform.messages.back());

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return app->forms.PlexaWindowActive() && life.PlexaInitialized() && app->host.input.empty() &&
                   app->forms.Model.ObjectCount() > 0;
        },
        10000))
        << "window " << app->forms.PlexaWindowActive() << ", waiting " << app->host.input.size() << " bytes";
    QTest::qWait(100);
    EXPECT_EQ(desktop.boxes, 1);
    EXPECT_EQ(app->forms.PlexaShowCount(), shows + 1);
    EXPECT_TRUE(life.Loaded());
    EXPECT_TRUE(life.Headless().visible);
    EXPECT_EQ(life.Headless().caption, "Order entry");
    EXPECT_EQ(app->forms.Model.ObjTypeCount()[mv::forms::kCheck], 2);
    EXPECT_TRUE(app->host.reading.FormsReads());
    // The terminal shows why the failed form went, and no line of the next.
    const mv::DisplayMemory& mem = app->mem;
    for (int r = 0; r <= mem.LastRow(); ++r) {
        const std::string& row = mem.TextBuf1()[static_cast<std::size_t>(r)];
        EXPECT_EQ(row.find("/"), std::string::npos) << "row " << r << ": " << row;
    }
}

// What the host sends after a form that waits for the window goes to that
// form whole, however it is cut: the value line in the form's own write or
// a while later, cut in the middle with its start in the form's write, its
// name alone in the form's write and its value in two later writes, the
// form itself cut in two. The terminal's poll, called while the failed
// window is still up, neither shows the form that waits (into the window
// that is going) nor reads what follows it.
struct ValueCut {
    const char* what;
    // The host's writes, in order: "@" stands for the whole form, "@1" and
    // "@2" for its halves, each followed by the rest of the write.
    std::vector<std::string> writes;
    bool terminalPolls;
};

class ValueAfterTheFatalBoxTest : public LinkReadingTest, public ::testing::WithParamInterface<ValueCut> {};

TEST_P(ValueAfterTheFatalBoxTest, ReachesTheNextFormWhole)
{
    const std::string form = ESC + "%kF" + SampleForm() + ESC + "%kC";
    const std::size_t half = form.size() / 2;
    std::vector<std::string> writes = GetParam().writes;
    for (std::string& w : writes) {
        if (w.rfind("@1", 0) == 0) w = form.substr(0, half) + w.substr(2);
        else if (w.rfind("@2", 0) == 0) w = form.substr(half) + w.substr(2);
        else if (w.rfind("@", 0) == 0) w = form + w.substr(1);
    }
    ExpectTheValueAfterTheBoxInTheNextForm(writes, GetParam().terminalPolls);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ValueAfterTheFatalBoxTest,
    ::testing::Values(ValueCut{"InTheFormsWrite", {"@customer:after the box\r"}, false},
                      ValueCut{"InALaterWrite", {"@", "customer:after the box\r"}, false},
                      ValueCut{"CutItsStartInTheFormsWrite", {"@customer:afte", "r the box\r"}, false},
                      ValueCut{"ItsNameInTheFormsWriteItsValueInTwoMore", {"@customer:", "after ", "the box\r"}, false},
                      ValueCut{"TheFormCutInTwoTheValueSplit", {"@1", "@2customer:afte", "r the box\r"}, false},
                      ValueCut{"InTheFormsWriteTheTerminalPolledMeanwhile", {"@customer:after the box\r"}, true},
                      ValueCut{"CutTheTerminalPolledMeanwhile", {"@customer:afte", "r the box\r"}, true}),
    [](const ::testing::TestParamInfo<ValueCut>& info) { return std::string(info.param.what); });

// The host sends a form that cannot be served and its next form right
// behind it, after a quiet spell (the terminal's poll is asked for on such
// a delivery). The window's tick reads them: the fatal message and the
// hand-back come inside it, and the terminal, the only reader from then on,
// reads the next form once the tick has returned: its window opens, and
// the user sees it. The hand-back lets no events run: they would run inside
// the window's receive pass, with its form half released (a timer due
// before the tick stands for them).
TEST_F(LinkReadingTest, AFormThatCannotBeServedHandsBackInsideTheTickToTheOneReaderLeft)
{
    // The program as it starts: display memory made, the terminal's
    // heartbeat on.
    app->shell.Form_Load();
    link = mvtest::GoOnlineOverRecordingLink(*app);
    app->host.CurBlinkTimer_Timer();
    Start();
    ASSERT_TRUE(app->forms.PlexaWindowActive());
    life.PollingTimer_Timer();
    ASSERT_TRUE(app->host.input.empty());
    app->host.download.SetHostFormsAppActive(true);

    app->comm.ReceiveFromLink(ESC + "%kF/BACKGROUND (HEIGHT 2000000000)\r\n/BOX (1 1 5 5)\r\n" + ESC + "%kC" +
                              ESC + "%kF" + SampleForm() + ESC + "%kC");
    QObject probe;
    bool inTick = true, ranInTick = false;
    QTimer::singleShot(0, &probe, [&] { ranInTick = inTick; });
    life.PollingTimer_Timer();
    inTick = false;
    ASSERT_TRUE(FatalShown());
    EXPECT_FALSE(ranInTick) << "events ran inside the window's tick";
    // Nothing read the next form inside the tick.
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(app->host.reading.FormsReads());
    EXPECT_NE(Waiting().find(ESC + "%kF"), std::string::npos);
    EXPECT_FALSE(life.Headless().visible);
    EXPECT_TRUE(app->shell.HeadlessWindow.visible);

    ASSERT_TRUE(QTest::qWaitFor([&] { return life.PlexaInitialized() && app->host.input.empty(); }, 10000))
        << "waiting " << app->host.input.size() << " bytes";
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(app->host.reading.FormsReads());
    EXPECT_TRUE(life.Loaded());
    EXPECT_TRUE(life.Headless().visible);
    EXPECT_FALSE(app->shell.HeadlessWindow.visible);
    EXPECT_EQ(life.Headless().caption, "Order entry");
    ExpectBacklogRead();
}

// While the window reads, no other step reads the link: not inside the
// window's poll (the redraw after a host line lets events run, and a tick,
// a key's or a handler's poll, a delivery's read or the timer's ticks come
// then), nor between the window's ticks (a key's poll, a delivery's read:
// what waits is the window's, not the terminal's). Nothing is reported: the
// window's poll is at work. The window's next poll reads it all.
TEST_F(LinkReadingTest, WhileTheWindowReadsNoOtherStepReadsTheLink)
{
    enum class Asker { WindowsTick, KeysPoll, Delivery, TimerTicks };
    struct Case {
        Asker asker;
        bool insidePoll;
        const char* what;
    };
    const Case cases[] = {
        {Asker::WindowsTick, true, "the window's tick inside its poll"},
        {Asker::KeysPoll, true, "a key's poll inside the window's poll"},
        {Asker::Delivery, true, "a delivery's read inside the window's poll"},
        {Asker::TimerTicks, true, "two of the timer's ticks inside the window's poll"},
        {Asker::KeysPoll, false, "a key's poll between the window's ticks"},
        {Asker::Delivery, false, "a delivery's read between the window's ticks"},
    };
    Start();
    ASSERT_TRUE(app->host.reading.FormsReads());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvtest::ProgramFaults faults;
        std::string waitingBefore = "(not asked)", waitingAfter;
        const auto ask = [&] {
            waitingBefore = Waiting() + app->comm.NetInBuf();
            switch (c.asker) {
            case Asker::WindowsTick: life.PollingTimer_Timer(); break;
            case Asker::KeysPoll: app->host.PollingCommBuffer(); break;
            case Asker::Delivery:
                app->comm.ReceiveFromLink("");
                QTest::qWait(5);
                break;
            case Asker::TimerTicks:
                app->host.reading.Tick();
                app->host.reading.Tick();
                break;
            }
            waitingAfter = Waiting() + app->comm.NetInBuf();
        };
        bool asked = false;
        const auto displayCursor = [this] { app->forms.Redraw.DisplayCursor(); };
        app->forms.Commands.SetDisplayCursor([&] {
            displayCursor();
            if (!c.insidePoll || asked) return;
            asked = true;
            ask();
        });
        Deliver("customer:x\rcustomer:y\r");
        if (c.insidePoll) life.PollingTimer_Timer();
        else ask();
        EXPECT_EQ(waitingAfter, waitingBefore) << "the asker read the link";
        EXPECT_NE(waitingAfter.find("customer:y\r"), std::string::npos);
        life.PollingTimer_Timer();
        EXPECT_EQ(Waiting(), "");
        EXPECT_EQ(app->forms.Model.CursorAt(1)->Text, "y");
        EXPECT_TRUE(faults.reported.empty()) << faults.reported.front();
        for (int r = 0; r <= app->mem.LastRow(); ++r) {
            const std::string& row = app->mem.TextBuf1()[static_cast<std::size_t>(r)];
            EXPECT_EQ(row.find("customer"), std::string::npos) << "row " << r << ": " << row;
        }
        app->forms.Commands.SetDisplayCursor(displayCursor);
    }
}

// A window whose ticks no longer read (the state a refused unload once left:
// its resize flag set with no resize running) is reported once, however
// long it lasts, and the link is read in its place.
TEST_F(LinkReadingTest, AWindowThatStopsReadingIsAFaultAndTheLinkIsReadInItsPlace)
{
    Start();
    mv::RawLife(life).ResizeInProgress = true;
    mvtest::ProgramFaults faults;
    ExpectBacklogRead();
    Deliver("more");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->comm.NetInBuf().empty() && app->host.input.empty(); }, 10000));
    ASSERT_EQ(faults.reported.size(), 1u);
    EXPECT_NE(faults.reported[0].find("the forms window's poll read nothing"), std::string::npos)
        << faults.reported[0];
}

// The window loaded afresh while it is up (the host showed it again while
// the events of its unload ran), and a form run in the same poll: the window
// gets its first tick and reads on.
TEST_F(LinkReadingTest, WindowLoadedAfreshWhileUpGetsItsFirstTickAndReads)
{
    Start();
    mv::RawLife(life).Loaded = false;
    Deliver(ESC + "%k1U" + ESC + "%kX" + ESC + "%kF/BOX (1 1 5 5)\r\n" + ESC + "%kC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->host.input.empty() && app->comm.NetInBuf().empty(); }, 10000));
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return life.PlexaInitialized(); }, 10000));
    ExpectBacklogRead();
}

} // namespace
} // namespace mvtest
