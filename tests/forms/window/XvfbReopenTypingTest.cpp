// Keys typed into the forms window after the host has closed it and sent
// the same form again, time after time, in the real program on an X server
// with a window manager (openbox), over Telnet to a host on 127.0.0.1. The
// window manager activates a window a moment after it is shown, often after
// its form has been built: each opening still types into the form's box.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "forms/gui/Plexa.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string ESC = "\x1b";
constexpr int kOpenings = 8;

TEST(XvfbReopenTypingChild, Window)
{
    if (!std::getenv("MORVEX_REOPEN_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb reopen test";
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

    const std::string form = ESC + "%k1U" + ESC + "%kF/ENTRYBOX (100 100 30 name)\r\n/CHECK (100 200 agree)\r\n" +
                             ESC + "%kC" + "name:abc\r" + "\x11";
    mv::forms::FormsModel& m = app->forms.Model;
    for (int opening = 1; opening <= kOpenings; ++opening) {
        if (opening > 1) {
            // The host closes the window; the terminal takes over.
            host->write(QByteArray::fromStdString(ESC + "%k0U" + ESC + "%kR"));
            host->flush();
            const bool closed =
                mvtest::RunEventsUntil([&] { return !app->forms.PlexaWindowActive() && t->isVisible(); }, 10000);
            std::printf("CLOSED%d %d\n", opening, closed ? 1 : 0);
            QTest::qWait(300);
        }
        host->readAll();
        host->write(QByteArray::fromStdString(form));
        host->flush();
        mv::forms::gui::Plexa* plexa = nullptr;
        const bool up = mvtest::RunEventsUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = dynamic_cast<mv::forms::gui::Plexa*>(w); p && p->isVisible()) plexa = p;
                const mv::forms::CursorRecord* box = m.CursorAt(1);
                return plexa && app->forms.Life.PlexaInitialized() && !app->forms.Script.Running() && box &&
                       box->Text == "abc";
            },
            20000);
        // The user types 1.8 s after the window is up.
        QTest::qWait(1800);
        host->readAll();
        QWidget* focus = QApplication::focusWidget();
        std::printf("TYPE%d %d %s\n", opening, up ? 1 : 0, focus ? focus->objectName().toLatin1().constData() : "-");
        std::fflush(stdout);
        // Then the value the Tab sends, or, where the user types no Tab, what
        // the box holds when the host closes the window.
        std::string sent;
        auto* box = static_cast<QLineEdit*>(plexa->Live.Widget(mv::forms::LiveControl::EntryBox0));
        mvtest::RunEventsUntil(
            [&] {
                sent += host->readAll().toStdString();
                return sent.find('\r') != std::string::npos || (opening % 2 == 0 && box->text() == "abcZ");
            },
            5000);
        QTest::qWait(100);
        std::printf("SENT%d %s %s\n", opening, box->text().toLatin1().constData(), mvtest::Hex(sent).c_str());
        std::fflush(stdout);
        host->write("\x11");
        host->flush();
    }
    host->write(QByteArray::fromStdString(ESC + "%k0U" + ESC + "%kR"));
    host->flush();
    mvtest::RunEventsUntil([&] { return !app->forms.PlexaWindowActive(); }, 10000);
    std::printf("END\n");
    std::fflush(stdout);
    app->comm.Disconnect_Click();
    splash.Form_Unload();
}

TEST(XvfbReopenTyping, EachOpeningOfTheFormsWindowTypesIntoItsBox)
{
    if (std::getenv("MORVEX_REOPEN_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    qputenv("QT_FONT_DPI", "96");
    mvtest::XvfbChild x("XvfbReopenTypingChild.*", "MORVEX_REOPEN_CHILD", "1280x1024x24",
                        {"openbox", "--sm-disable"});
    qunsetenv("QT_FONT_DPI");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    // Odd openings: End, Z and Tab send the value. Even ones: End and Z,
    // and the host closes the window while the box holds the keyboard.
    int typed = 0;
    std::string missed;
    for (int opening = 1; opening <= kOpenings; ++opening) {
        const std::string n = std::to_string(opening);
        const std::string ready = x.WaitForLine("TYPE" + n, 40000);
        ASSERT_FALSE(ready.empty()) << x.out;
        ASSERT_EQ(ready.substr(0, 1), "1") << "opening " << n << ": the form did not come up\n" << x.out;
        const bool tab = opening % 2 == 1;
        QStringList keys = {"key", "--delay", "60", "End", "Z"};
        if (tab) keys << "Tab";
        x.xdo(keys);
        const std::string seen = x.WaitForLine("SENT" + n, 20000);
        const std::string text = seen.substr(0, seen.find(' '));
        const std::string sent = mvtest::Unhex(seen.substr(seen.find(' ') + 1));
        if (tab ? sent == "NAME:abcZ\r" : text == "abcZ") ++typed;
        else missed += " " + n + " (the keyboard on " + ready.substr(2) + ")";
    }
    EXPECT_EQ(typed, kOpenings) << "openings whose keys went nowhere:" << missed;
    ASSERT_TRUE(x.Finish(30000)) << x.out;
}

} // namespace
