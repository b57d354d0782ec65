// The main window's menus while the host's print job prints (display
// memory, or a record capture at its end). The job runs inside the receive
// poll and lets the window's events run between its pages, so the menus
// still open; a command given there waits until the poll has returned. A
// box it opens then does not hold the host (what the host sends while the
// box is up is read and shown), and work it starts (a reset, the exit) does
// not change what the job prints under it.
#include "comm/CommTestAccess.h"
#include "support/ShownTerminal.h"

#include "harness/Replay.h"
#include "output/gui/OutputWindows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 30;

// The program's own print dialog and printer set-up, over a printer that
// keeps what it printed: five lines a page at 10 points.
struct RecordingPrinterWindows : mv::OutputWindows {
    using OutputWindows::OutputWindows;
    std::unique_ptr<mv::PrintSurface> OpenPrinter() override
    {
        doc = std::make_shared<mv::PrintedDocument>();
        return std::make_unique<mv::RecordingPrintSurface>(doc, 576, 6 * 10.1 + 1);
    }
    std::shared_ptr<mv::PrintedDocument> doc;
};

struct HostPrint : mvtest::ShownTerminal {
    HostPrint()
    {
        if (!t) return;
        mv::App& a = *app;
        a.comm.SetRemoteMode(true);
        mv::RawComm(a.comm).connection.ConnectType = 1;
        mv::RawComm(a.comm).connection.NetworkType = 2;  // no Telnet option traffic
        a.settings.SetHostCharacterSet("Latin1");
        a.settings.SetPrintFontHeight(10);
        auto windows = std::make_unique<RecordingPrinterWindows>(a);
        printer = windows.get();
        a.output.SetWindows(std::move(windows));
    }
    static std::string Rows()
    {
        std::string rows;
        for (int r = 0; r < kRows; ++r) rows += "row" + std::to_string(r) + "\r\n";
        return rows;
    }
    // The host asks for its print: display memory, filled beforehand, or
    // the capture of a record, which prints when its terminator comes.
    std::string StartDisplayPrint()
    {
        mv::FeedHostBytes(*app, Rows(), 0, true);
        return "\x1b" "0";
    }
    std::string StartRecordCapture()
    {
        mv::Output& out = app->output;
        out.SetRecordDestinations(2);  // the printer capture only
        out.TurnOnRecordMode();
        out.SetRecordTerminator(4);
        return Rows() + "\x04";
    }
    // The rows the printout holds, blank lines left out.
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> lines;
        if (printer->doc)
            for (const mv::PrintedPage& page : printer->doc->pages)
                for (const std::string& line : page.Lines())
                    if (!line.empty()) lines.push_back(line);
        return lines;
    }
    RecordingPrinterWindows* printer = nullptr;
};

} // namespace

TEST(MenusDuringHostPrint, ACommandGivenWhileAHostJobPrintsRunsOnceThePollHasReturned)
{
    struct Case {
        const char* name;
        QAction* (*item)(mv::Terminal&);  // the menu item the user chooses; null: the close box
        bool opensBox;
        // Whether the command has taken effect (a box's is seen by the watcher).
        std::function<bool(HostPrint&)> ran;
    } const cases[] = {
        {"Help > About", [](mv::Terminal& t) { return t.AboutMorvex; }, true, {}},
        {"File > Print...", [](mv::Terminal& t) { return t.Print1; }, true, {}},
        {"File > Printer Setup...", [](mv::Terminal& t) { return t.PrinterSetup; }, true, {}},
        {"Terminal > Define Function Keys...", [](mv::Terminal& t) { return t.DefnFuncKeys; }, true, {}},
        {"Terminal > Preferences...", [](mv::Terminal& t) { return t.TermSetup; }, true, {}},
        {"Connection > Connection Settings...", [](mv::Terminal& t) { return t.ConnectSettings; }, true, {}},
        {"Edit > Find...",
         [](mv::Terminal& t) {
             for (QAction* a : t.EditMenu->actions())
                 if (a->text() == "&Find...") return a;
             return static_cast<QAction*>(nullptr);
         },
         true, {}},
        {"Terminal > Hard Reset", [](mv::Terminal& t) { return t.ResetHard; }, false,
         [](HostPrint& w) { return w.app->shell.LoadCount() > 1; }},  // the window's own load was the first
        {"File > Exit", [](mv::Terminal& t) { return t.ExitTerminal; }, false,
         [](HostPrint& w) { return w.app->shell.MainUnloadStarted(); }},
        {"the close box", nullptr, false, [](HostPrint& w) { return w.app->shell.MainUnloadStarted(); }},
    };
    struct Start {
        const char* name;
        std::string (HostPrint::*start)();  // what leads up to the job; returns the bytes that start it
    } const starts[] = {
        {"the host prints display memory", &HostPrint::StartDisplayPrint},
        {"a record capture prints", &HostPrint::StartRecordCapture},
    };
    for (const Start& s : starts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            HostPrint w;
            ASSERT_TRUE(w.load && w.t && w.active);
            mv::App& app = *w.app;
            QAction* item = c.item ? c.item(*w.t) : nullptr;
            if (c.item) {
                ASSERT_NE(item, nullptr);
                ASSERT_TRUE(item->isEnabled());
            }
            if (c.ran) {
                ASSERT_FALSE(c.ran(w));
            }

            // The box the command opens: the state it finds, and whether the
            // host's text is read while it is up. Then the user closes it.
            bool boxSeen = false, pollWhileUp = false, jobWhileUp = false, hostReadWhileUp = false;
            QTimer watcher;
            watcher.setInterval(10);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box) return;
                if (boxSeen) {
                    box->close();  // a box after the first (an error window): closed, so the test ends
                    return;
                }
                boxSeen = true;
                pollWhileUp = app.host.PollRunning();
                jobWhileUp = app.output.PrintJobRunning();
                mv::FeedHostBytes(app, "sent while the box is up\r\n", 0, true);
                hostReadWhileUp = mv::WindowDump(app).find("sent while the box is up") != std::string::npos;
                box->close();
            });
            watcher.start();
            auto ran = [&] { return c.opensBox ? boxSeen : c.ran(w); };

            const std::string job = (w.*s.start)();
            // The user gives the command as the job lets events run for its first page.
            bool givenDuringJob = false, ranWhenGiven = false;
            QTimer::singleShot(0, [&] {
                givenDuringJob = app.output.PrintJobRunning() && app.host.PollRunning();
                if (item) item->trigger();
                else w.t->close();
                ranWhenGiven = ran();
            });
            mv::FeedHostBytes(app, job, 0, true);
            ASSERT_TRUE(givenDuringJob) << "the command came before or after the job";
            EXPECT_FALSE(ranWhenGiven) << "the command ran inside the job";
            EXPECT_TRUE(QTest::qWaitFor(ran, 5000)) << "the command did not run after the job";
            watcher.stop();
            if (c.opensBox) {
                EXPECT_FALSE(pollWhileUp) << "the box was up inside the receive poll";
                EXPECT_FALSE(jobWhileUp);
                EXPECT_TRUE(hostReadWhileUp) << "the box held the host";
            }
            std::vector<std::string> rows;
            for (int r = 0; r < kRows; ++r) rows.push_back("row" + std::to_string(r));
            EXPECT_EQ(w.Printed(), rows) << "the printout is what the host asked for";
            EXPECT_EQ(app.shell.Commands.Waiting(), 0u);
        }
    }
}

TEST(MenusDuringHostPrint, CommandsThatWaitRunInTheOrderGivenAndOnceEach)
{
    // The user clicks About twice, then Hard Reset, while the host's job
    // prints: one About box, and the reset once it has been closed.
    HostPrint w;
    ASSERT_TRUE(w.load && w.t && w.active);
    mv::App& app = *w.app;
    std::vector<std::string> happened;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            happened.push_back(box->windowTitle().toStdString() + (app.shell.LoadCount() > 1 ? " after the reset" : ""));
            box->close();
        }
    });
    watcher.start();
    const std::string job = w.StartDisplayPrint();
    QTimer::singleShot(0, [&] {
        w.t->AboutMorvex->trigger();
        w.t->AboutMorvex->trigger();
        w.t->ResetHard->trigger();
    });
    mv::FeedHostBytes(app, job, 0, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shell.LoadCount() > 1; }, 5000));
    QTest::qWait(50);
    watcher.stop();
    EXPECT_EQ(happened, std::vector<std::string>{"About Morvex"});
    EXPECT_EQ(app.shell.Commands.Waiting(), 0u);
}
