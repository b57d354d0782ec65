// A host that asks again and again for something that fails (printing with no
// printer) gets one error window, which counts the repeats; the host data
// goes on being read and the main window's menus answer once it is closed.
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "harness/Replay.h"
#include "output/PrintSurface.h"
#include "platform/gui/PlatformGui.h"
#include "shell/gui/DisplayErrorForm.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::vector<mv::DisplayErrorForm*> VisibleErrorWindows()
{
    std::vector<mv::DisplayErrorForm*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<mv::DisplayErrorForm*>(w); form && form->isVisible())
            shown.push_back(form);
    return shown;
}

} // namespace

TEST(ErrorWindowChain, RepeatedPrintRequestsLeaveOneWindowAndTheMenusAnswer)
{
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    app->shell.PictureInterval.stop();
    app->shell.PictureInterval_Timer();
    mv::InstallDesktopPlatform(*app);
    // No printer: every print request fails with "Printer error.".
    app->output.HeadlessWindows().openPrinter = [] { return std::unique_ptr<mv::PrintSurface>(); };
    auto* link = new mv::RecordingTransport();
    link->telnet = true;
    app->comm.AttachLink(std::unique_ptr<mv::Transport>(link));
    app->comm.SetLinkMenus(true);

    // Should a window wait for its close box, this closes it, so the test
    // ends and counts what had to be closed.
    int closedWhileReading = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* form = qobject_cast<mv::DisplayErrorForm*>(QApplication::activeModalWidget())) {
            ++closedWhileReading;
            form->reject();
        }
    });
    closer.start(5);

    std::string bytes = "Report\r\n";
    for (int i = 0; i < 200; ++i) bytes += "\x1b" "0";
    bytes += "after\r\n";
    mv::FeedHostBytes(*app, bytes, 0, true);
    closer.stop();

    EXPECT_EQ(closedWhileReading, 0) << "no window held up the host data";
    EXPECT_NE(mv::WindowDump(*app).find("after"), std::string::npos) << "the text after the requests was read";
    const auto shown = VisibleErrorWindows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->MsgLabel->text(), "Printer error.");
    EXPECT_TRUE(shown[0]->RepeatLabel->isVisible());
    EXPECT_EQ(shown[0]->RepeatLabel->text(), "Repeated 199 more times.");
    EXPECT_LE(shown[0]->NumLabel->geometry().bottom(), shown[0]->RepeatLabel->geometry().top());
    EXPECT_LE(shown[0]->RepeatLabel->geometry().bottom(), shown[0]->height()) << "the count fits in the window";
    EXPECT_EQ(QApplication::activeModalWidget(), shown[0]) << "the error window is modal";

    // One close, and the menus are the user's again.
    shown[0]->reject();
    QApplication::processEvents();
    EXPECT_TRUE(VisibleErrorWindows().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(app->shell.Errors().ErrorWindowUp());
    ASSERT_TRUE(t->Disconnect->isEnabled());
    t->Disconnect->trigger();
    EXPECT_FALSE(app->comm.TelnetLinkOpen());
    app->host.PollingCommBuffer();  // the notice is shown by the poll's next pass
    EXPECT_NE(mv::WindowDump(*app).find("<TELNET has been disconnected>"), std::string::npos);

    // The next failure opens a window afresh, without the old count.
    mv::FeedHostBytes(*app, "\x1b" "0", 0, true);
    const auto again = VisibleErrorWindows();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0]->RepeatLabel->isVisible());
    again[0]->reject();
    QApplication::processEvents();
}
