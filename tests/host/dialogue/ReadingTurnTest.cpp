// Who may read the link when: one turn at a time. Whatever asks for a read
// while a turn is held (a tick, a delivery, a key's poll, in the events a
// print job or a box lets run) reads nothing; an effect posted while effects
// are carried out runs after those before it and before the next byte is
// read; the forms window's large-font warning holds no host data; the pass
// itself lets no events run.

#include "DialogueFixture.h"
#include "forms/WindowLife.h"
#include "output/PrintSurface.h"
#include "platform/Platform.h"
#include "shell/Shell.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace mvtest {
namespace {

// Ends the test program when the step it guards has not returned within its
// time: a poll that never ends fails the run instead of hanging it.
class Watchdog {
public:
    Watchdog(int seconds, const char* what)
        : thread_([this, seconds, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s did not end within %d s\n", what, seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

class ReadingTurnTest : public DialogueTest {
protected:
    // A desktop whose boxes that wait for their OK run what the event loop
    // would run while they are up; asPlainOpens runs as a box that does not
    // wait opens (the events its window's show lets run).
    struct LoopingDesktop : mv::RecordingDesktop {
        std::function<void()> whileUp;
        std::function<void()> asPlainOpens;
        void MessageBox(const std::string& title, const std::string& text) override
        {
            mv::RecordingDesktop::MessageBox(title, text);
            if (whileUp) whileUp();
        }
        void OpenPlainMessage(const std::string& title, const std::string& text, std::function<void()> closed) override
        {
            mv::RecordingDesktop::OpenPlainMessage(title, text, std::move(closed));
            if (asPlainOpens) asPlainOpens();
        }
    };
    // A printer that notes where its job ends.
    struct NotingSurface : mv::RecordingPrintSurface {
        explicit NotingSurface(std::function<void()> ended)
            : mv::RecordingPrintSurface(std::make_shared<mv::PrintedDocument>()), ended_(std::move(ended))
        {
        }
        bool DoEnd() override
        {
            const bool ok = mv::RecordingPrintSurface::DoEnd();
            ended_();
            return ok;
        }
        std::function<void()> ended_;
    };

    LoopingDesktop desktop;
    std::vector<std::string> seen;
    int printJobs = 0;

    void SetUp() override
    {
        DialogueTest::SetUp();
        // The terminal reads: its main window loaded, its heartbeat on.
        app->shell.Form_Load();
        app->comm.SetRemoteMode(true);
        mv::RawComm(app->comm).connection.ConnectType = 1;
        mv::RawComm(app->comm).connection.NetworkType = 2;
        app->settings.SetHostCharacterSet("Latin1");
        app->platform.SetDesktop(&desktop);
        app->output.HeadlessWindows().openPrinter = [this]() -> std::unique_ptr<mv::PrintSurface> {
            ++printJobs;
            Note("print job");
            return std::make_unique<NotingSurface>([this] { Note("print job's end"); });
        };
        app->platform.SetWait([this](double) { Note("pause"); });
    }
    void TearDown() override
    {
        app->platform.SetWait(nullptr);
        app->platform.SetDesktop(nullptr);
    }

    const std::string& CursorRow() { return app->mem.TextBuf1()[app->mem.CurMemRow()]; }
    void Note(const std::string& what) { seen.push_back(what + ", row '" + CursorRow() + "'"); }
    // What waits for a reader: the queue and the link's undelivered input.
    std::string Waiting()
    {
        return std::string(app->host.input.Waiting().view()) + app->comm.NetInBuf();
    }
    // The cached form ESC %kX shows.
    void CacheForm()
    {
        const std::filesystem::path form = app->host.download.FormFilePath();
        std::filesystem::create_directories(form.parent_path());
        std::filesystem::copy_file(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt", form,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::size_t LargeFontWarnings()
    {
        std::size_t n = 0;
        for (const std::vector<std::string>* list : {&desktop.messages, &desktop.plainMessages})
            for (const std::string& m : *list) n += m.rfind("Changing Large-Font Setting: ", 0) == 0 ? 1 : 0;
        return n;
    }
};

// A poll a key asks for (no tick's turn around it) reads ESC %kX; the forms
// window's show opens its large-font warning while the heartbeat's tick
// comes. What the host sent behind the sequence (a print request, a line) is
// the forms window's: the poll ends, and no print job runs.
TEST_F(ReadingTurnTest, AFormsWindowShownFromAKeysPollEndsThePollAndLeavesTheRestToTheWindow)
{
    CacheForm();
    app->forms.Life.Headless().dpiY = 120;
    desktop.holdPlainMessages = true;
    bool ticked = false;
    desktop.asPlainOpens = [&] {
        ticked = true;
        app->host.CurBlinkTimer_Timer();
    };
    {
        const Watchdog dog(20, "the poll that showed the forms window");
        Receive(ESC + "%kX" + ESC + "0" + "name:after\r");
    }
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(app->host.PollRunning());
    EXPECT_FALSE(app->host.reading.InTurn());
    EXPECT_FALSE(app->host.outbox.Waiting());
    ASSERT_TRUE(app->forms.Life.Loaded());
    EXPECT_TRUE(app->host.reading.FormsReads());
    EXPECT_EQ(LargeFontWarnings(), 1u);
    EXPECT_EQ(printJobs, 0);
    EXPECT_EQ(Waiting(), ESC + "0" + "name:after\r") << "the terminal read what came after ESC %kX";

    // The window's ticks, with the warning still up: its first builds the
    // form, the next reads the rest.
    {
        const Watchdog dog(20, "the forms window's ticks");
        for (int k = 0; k < 3; ++k) app->host.reading.Tick();
    }
    EXPECT_EQ(Waiting(), "");
    EXPECT_EQ(printJobs, 0);
    EXPECT_TRUE(desktop.PlainMessageUp());
    desktop.ClosePlainMessage();
}

// The large-font warning of a form the heartbeat's tick read: the host's
// data is read while it is up, as it is behind the window's other boxes.
TEST_F(ReadingTurnTest, TheLargeFontWarningHoldsNoHostData)
{
    CacheForm();
    app->forms.Life.Headless().dpiY = 120;
    desktop.holdPlainMessages = true;
    // While it is up the event loop runs the timer's ticks: inside a box
    // that waits for its OK, or after the step that opened one that does not.
    std::string waitingWhileUp = "(never up)";
    auto whileUp = [&] {
        for (int k = 0; k < 3; ++k) app->host.reading.Tick();
        waitingWhileUp = Waiting();
    };
    desktop.whileUp = whileUp;
    app->comm.ReceiveFromLink(ESC + "%kX" + "name:after\r");
    app->host.CurBlinkTimer_Timer();
    if (desktop.PlainMessageUp()) whileUp();
    ASSERT_EQ(LargeFontWarnings(), 1u);
    EXPECT_EQ(waitingWhileUp, "") << "the host's line waited while the warning was up";
    // The box is the one the load asks for: five lines, each ended by a CR,
    // with an OK button only.
    ASSERT_EQ(desktop.plainMessages.size(), 1u);
    EXPECT_EQ(desktop.plainMessages[0],
              "Changing Large-Font Setting: MVShow is best viewed using small fonts.\r"
              "If you wish the change the setting, you can\r"
              "do so via the taskbar by selecting Settings,\r"
              "Control Panel, and Display. The font size\r"
              "is accessed by pressing the Advanced button.\r");
    EXPECT_TRUE(desktop.messages.empty());
    desktop.ClosePlainMessage();
}

// While effects are carried out (here the host's print job, which lets
// events run between its pages) nothing reads the link: neither the
// heartbeat's tick, nor the read a delivery asks for, nor a key's poll; the
// timer's ticks find the reader at work and report nothing. An
// effect posted meanwhile (a pause) runs after the job and before the bytes
// behind the job's sequence; they are read after both. So whether the
// carrying comes from a key's poll, from the heartbeat's tick or from an
// effect posted outside any turn.
TEST_F(ReadingTurnTest, WhileEffectsAreCarriedOutNothingReadsTheLink)
{
    enum class From { KeysPoll, HeartbeatTick, PostedOutsideATurn };
    enum class Asker { HeartbeatTick, Delivery, KeysPoll, TimerTicks };
    for (From from : {From::KeysPoll, From::HeartbeatTick, From::PostedOutsideATurn}) {
        for (Asker asker : {Asker::HeartbeatTick, Asker::Delivery, Asker::KeysPoll, Asker::TimerTicks}) {
            SCOPED_TRACE("carried out from case " + std::to_string(int(from)) + ", asked by case " +
                         std::to_string(int(asker)));
            Receive(ESC + "H" + ESC + "J" + "before");
            seen.clear();
            const Watchdog dog(20, "the carrying of the print job");
            ProgramFaults faults;
            // As the job lets events run for its first page: the read is
            // asked for, and an effect is posted from outside the pass.
            bool asked = false;
            QTimer::singleShot(0, [&] {
                asked = true;
                switch (asker) {
                case Asker::HeartbeatTick: app->host.CurBlinkTimer_Timer(); break;
                case Asker::Delivery:
                    // Its read is a zero-time shot: the next events.
                    app->comm.ReceiveFromLink("+");
                    app->platform.LetEventsRun();
                    break;
                case Asker::KeysPoll:
                    app->host.input.AppendLocal("K");
                    app->host.PollingCommBuffer();
                    break;
                case Asker::TimerTicks:
                    app->host.reading.Tick();
                    app->host.reading.Tick();
                    break;
                }
                Note("asked");
                app->host.outbox.Post({.kind = mv::Effect::Kind::Pause, .seconds = 0.1});
            });
            switch (from) {
            case From::KeysPoll: Receive(ESC + "0" + "after"); break;
            case From::HeartbeatTick:
                app->comm.ReceiveFromLink(ESC + "0" + "after");
                app->host.CurBlinkTimer_Timer();
                break;
            case From::PostedOutsideATurn:
                app->comm.ReceiveFromLink("after");
                app->host.outbox.Post({.kind = mv::Effect::Kind::PrintMemory});
                EXPECT_EQ(CursorRow(), "before") << "the bytes behind the effects were read before they ended";
                app->host.PollingCommBuffer();
                break;
            }
            ASSERT_TRUE(asked);
            EXPECT_EQ(seen, (std::vector<std::string>{"print job, row 'before'", "asked, row 'before'",
                                                      "print job's end, row 'before'", "pause, row 'before'"}));
            // What the asker brought is read after what waited in the queue
            // before it, by this poll or the next.
            app->host.PollingCommBuffer();
            std::string row = "beforeafter";
            if (asker == Asker::Delivery) row += "+";
            // (Posted outside a turn, the effect ran with "after" still on the link.)
            if (asker == Asker::KeysPoll) row = from == From::PostedOutsideATurn ? "beforeKafter" : "beforeafterK";
            EXPECT_EQ(CursorRow(), row);
            EXPECT_FALSE(app->host.outbox.Waiting());
            EXPECT_TRUE(faults.reported.empty()) << faults.reported.front();
        }
    }
}

// A step the pass reaches that would let events run (here a link whose
// write waits with events running for room to write the ENQ's answer) does
// not: it is reported, and what was waiting for the event loop (a tick)
// runs after the pass, not inside it.
TEST_F(ReadingTurnTest, APassLetsNoEventsRun)
{
    struct WaitingLink : mv::RecordingTransport {
        std::function<void()> onSend;
        void Send(std::string_view bytes) override
        {
            mv::RecordingTransport::Send(bytes);
            if (onSend) onSend();
        }
    };
    auto link = std::make_unique<WaitingLink>();
    WaitingLink* wire = link.get();
    host = link.get();
    app->comm.AttachLink(std::move(link));
    bool insidePass = false, ran = false;
    wire->onSend = [&] { app->platform.LetEventsRun(); };
    QTimer::singleShot(0, [&] {
        ran = true;
        insidePass = app->host.PassRunning();
    });
    ProgramFaults faults;
    Receive("\x05" "line");
    wire->onSend = nullptr;
    EXPECT_EQ(Sent(), "\x06");
    ASSERT_EQ(faults.reported.size(), 1u);
    EXPECT_NE(faults.reported[0].find("letting events run"), std::string::npos) << faults.reported[0];
    EXPECT_FALSE(ran) << "events ran inside the pass";
    app->platform.LetEventsRun();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(insidePass);
    EXPECT_EQ(CursorRow(), "line");
}

} // namespace
} // namespace mvtest
