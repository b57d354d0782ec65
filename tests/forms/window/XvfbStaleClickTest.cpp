// A click made while the program is busy (here: stopped for a while, as on
// a loaded machine), on the form that is up, before the host's next form
// has been read: the program reads the next form before it reads the click,
// and the next form has a check box at the same place. The click does
// nothing to that form: its box stays clear and the host gets no value the
// user never chose. A click made once the next form is up acts on it.
// The real program on an X server, over Telnet to a host on 127.0.0.1.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "forms/gui/Plexa.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const std::string ESC = "\x1b";

std::string CheckForm(const std::string& caption, const std::string& name)
{
    return ESC + "%kF/CAPTION (" + caption + ")\r\n/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 90 90 85)\r\n" +
           "/CHECK (100 100 " + name + ")\r\n" + ESC + "%kC";
}

TEST(XvfbStaleClickChild, Window)
{
    if (!std::getenv("MORVEX_STALE_CLICK_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb click test";
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    mvtest::TestApp app(60);
    app->comm.SetLinkOpener(nullptr);  // the real Telnet link
    mv::MV splash(*app, "");
    QTcpSocket* host = nullptr;
    mv::Terminal* t = mvtest::ShowLinkedMainWindow(*app, splash, peer, &host);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(host, nullptr);
    mvtest::PrintReady(*t);

    mv::forms::FormsModel& m = app->forms.Model;
    const auto checkValue = [&] {
        const mv::forms::CheckRecord* c = m.CheckAt(1);
        return c ? c->Value : 1;
    };
    host->write(QByteArray::fromStdString(ESC + "%k1U" + CheckForm("Old form", "old")));
    host->flush();
    mv::forms::gui::Plexa* plexa = nullptr;
    const bool opened = mvtest::RunEventsUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<mv::forms::gui::Plexa*>(w); p && p->isVisible()) plexa = p;
            return plexa && app->forms.Life.PlexaInitialized() && m.ObjectCount() > 0 && !app->forms.Script.Running();
        },
        20000);
    std::printf("OPENED %d\n", opened ? 1 : 0);
    std::fflush(stdout);
    if (opened) {
        (void)QTest::qWaitForWindowExposed(plexa);
        QTest::qWait(400);
        const double s = app->forms.Script.ScaleFactor();
        const QPoint box = plexa->PlexaWindow->mapToGlobal(QPoint(int(105 * s), int(105 * s)));
        host->readAll();
        // The host sends its next form; before the program reads it, it is
        // busy, and the user clicks meanwhile.
        host->write(QByteArray::fromStdString(CheckForm("New form", "new")));
        host->flush();
        host->waitForBytesWritten(2000);
        std::printf("BUSY %d %d\n", box.x(), box.y());
        std::fflush(stdout);
        QThread::msleep(1500);
        const bool next = mvtest::RunEventsUntil(
            [&] { return plexa->windowTitle() == "New form" && m.ObjectCount() > 0 && !app->forms.Script.Running(); },
            10000);
        QTest::qWait(500);
        std::printf("NEXT %d %d\n", next ? 1 : 0, checkValue());
        host->waitForReadyRead(300);
        std::printf("SENT %s\n", mvtest::Hex(host->readAll().toStdString()).c_str());
        std::printf("SETTLED 1\n");
        std::fflush(stdout);
        // The parent clicks again, on the next form now up.
        mvtest::RunEventsUntil([&] { return checkValue() == mv::forms::kTrue; }, 8000);
        QTest::qWait(300);
        host->waitForReadyRead(300);
        std::printf("AFTER %d %s\n", checkValue(), mvtest::Hex(host->readAll().toStdString()).c_str());
    }
    std::printf("END\n");
    std::fflush(stdout);
    app->comm.Disconnect_Click();
    splash.Form_Unload();
}

TEST(XvfbStaleClick, AClickMadeBeforeTheNextFormWasBuiltDoesNothingToIt)
{
    if (std::getenv("MORVEX_STALE_CLICK_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    qputenv("QT_FONT_DPI", "96");
    mvtest::XvfbChild x("XvfbStaleClickChild.*", "MORVEX_STALE_CLICK_CHILD", "1280x1024x24");
    qunsetenv("QT_FONT_DPI");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    const std::string busy = x.WaitForLine("BUSY", 30000);
    ASSERT_FALSE(busy.empty()) << x.out;
    int bx = 0, by = 0;
    ASSERT_EQ(std::sscanf(busy.c_str(), "%d %d", &bx, &by), 2) << busy;
    x.xdo({"mousemove", QString::number(bx), QString::number(by), "click", "1"});
    ASSERT_FALSE(x.WaitForLine("SETTLED", 20000).empty()) << x.out;
    // The next form is up with its box clear; nothing was sent for it.
    EXPECT_EQ(x.Line("NEXT"), "1 0") << x.out;
    const std::string sent = mvtest::Unhex(x.Line("SENT"));
    EXPECT_EQ(sent.find("NEW:"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("OLD:"), std::string::npos) << sent;

    // A click on the form now up acts on it.
    x.xdo({"mousemove", QString::number(bx), QString::number(by), "click", "1"});
    ASSERT_TRUE(x.Finish(30000)) << x.out;
    const std::string after = x.Line("AFTER");
    ASSERT_FALSE(after.empty()) << x.out;
    EXPECT_EQ(after.substr(0, after.find(' ')), "-1") << x.out;
    EXPECT_NE(mvtest::Unhex(after.substr(after.find(' ') + 1)).find("NEW:True"), std::string::npos) << after;
}

} // namespace
