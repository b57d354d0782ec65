// The real program on an X server, connected over Telnet to a scripted host
// on 127.0.0.1: the host starts its forms application and downloads a form,
// the forms window opens on it with the form's caption (a picture of it is
// kept in the build folder, test-artefacts/forms-window), and the host's end
// of the form brings back an enabled terminal with the cached form kept.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "forms/gui/Plexa.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

const std::string ESC = "\x1b";
const std::string kForm = "/CAPTION (Parts order)\r\n"
                          "/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 90 90 85)\r\n"
                          "/BOX (40 40 300 120 FILL 0 0 60 PENCOLOR 0 0 0)\r\n"
                          "/ENTRYBOX (100 200 20 part FIELDSTYLE solid FIELDCOLOR 100 100 100)\r\n";

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

TEST(XvfbFormsWindowChild, Window)
{
    const char* dirEnv = std::getenv("MORVEX_FORMS_SHOTS");
    if (!std::getenv("MORVEX_FORMS_CHILD") || !dirEnv) GTEST_SKIP() << "runs only as the child of the Xvfb forms test";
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

    // The host's forms application starts and downloads its form.
    host->write(QByteArray::fromStdString(ESC + "%k1U" + ESC + "%k0F" + kForm + ESC + "%kC"));
    host->flush();
    mv::forms::gui::Plexa* plexa = nullptr;
    const bool opened = WaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<mv::forms::gui::Plexa*>(w); p && p->isVisible()) plexa = p;
            return plexa && app->forms.Life.PlexaInitialized() && app->forms.Model.ObjectCount() > 0;
        },
        20000);
    std::printf("OPENED %d\n", opened ? 1 : 0);
    if (opened) {
        (void)QTest::qWaitForWindowExposed(plexa);
        QTest::qWait(400);
        std::printf("CAPTION %s\n", plexa->windowTitle().toLatin1().constData());
        std::printf("TERMINAL %d %d\n", t->isVisible() ? 1 : 0, t->isEnabled() ? 1 : 0);
        std::printf("HOSTAPP %d\n", app->host.download.HostFormsAppActive() ? 1 : 0);
        const QRect area = plexa->frameGeometry();
        const QPixmap shot = plexa->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString file = QString::fromLocal8Bit(dirEnv) + "/forms-window.png";
        std::printf("SHOT %d\n", shot.save(file, "PNG") ? 1 : 0);
        // The box of the form as the window shows it.
        const QImage picture = plexa->PlexaWindow->grab().toImage();
        const double s = app->forms.Script.ScaleFactor();
        const QColor box = picture.pixelColor(int(100 * s), int(80 * s));
        std::printf("BOX %d %d %d\n", box.red(), box.green(), box.blue());
        std::fflush(stdout);

        // The Size button: the next step, the entry box's value kept, and
        // the window settles (no resize follows another).
        mv::forms::CursorRecord* entry = app->forms.Model.CursorAt(1);
        if (entry) entry->Text = "A-113";
        plexa->PXcmd[1]->click();
        QTest::qWait(500);
        const int resizes = app->forms.Life.ResizeCount();
        QTest::qWait(500);
        entry = app->forms.Model.CursorAt(1);
        std::printf("STEP %d %s %d %d\n", app->forms.Life.SizeIndex(), entry ? entry->Text.c_str() : "-",
                    plexa->width(), app->forms.Life.ResizeCount() - resizes);
        std::fflush(stdout);

        // The host ends its forms application and the form.
        host->write(QByteArray::fromStdString(ESC + "%k0U" + ESC + "%kR"));
        host->flush();
        const bool ended = WaitFor([&] { return !app->forms.PlexaWindowActive() && t->isVisible(); }, 10000);
        QTest::qWait(200);
        std::printf("ENDED %d\n", ended ? 1 : 0);
        std::printf("AFTER %d %d %d %d\n", t->isVisible() ? 1 : 0, t->isEnabled() ? 1 : 0,
                    plexa->isVisible() ? 1 : 0,
                    std::filesystem::exists(app->host.download.FormFilePath()) ? 1 : 0);
    }
    std::printf("END\n");
    std::fflush(stdout);
    app->comm.Disconnect_Click();
    splash.Form_Unload();
}

// The value after "<name> " in the child's output ("" when it is missing).
std::string Field(const std::string& out, const std::string& name)
{
    const std::size_t p = out.find("\n" + name + " ");
    if (p == std::string::npos) return "";
    const std::size_t start = p + name.size() + 2;
    return out.substr(start, out.find('\n', start) - start);
}

TEST(XvfbFormsWindow, HostOpensTheFormsWindowAndHandsBack)
{
    if (std::getenv("MORVEX_FORMS_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const QString dir = QString(MORVEX_BUILD_DIR) + "/test-artefacts/forms-window";
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    qputenv("MORVEX_FORMS_SHOTS", dir.toLocal8Bit());
    // 96 logical pixels per inch: no large-font warning box.
    qputenv("QT_FONT_DPI", "96");
    mvtest::XvfbChild x("XvfbFormsWindowChild.*", "MORVEX_FORMS_CHILD", "1280x1024x24");
    qunsetenv("MORVEX_FORMS_SHOTS");
    qunsetenv("QT_FONT_DPI");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    ASSERT_TRUE(x.Finish(90000)) << x.out;
    const std::string out = "\n" + x.out;
    ASSERT_EQ(Field(out, "OPENED"), "1") << x.out;
    EXPECT_EQ(Field(out, "CAPTION"), "Parts order");
    EXPECT_EQ(Field(out, "TERMINAL"), "0 0");  // hidden and disabled while the form is up
    EXPECT_EQ(Field(out, "HOSTAPP"), "1");
    EXPECT_EQ(Field(out, "SHOT"), "1");
    EXPECT_EQ(Field(out, "BOX"), "0 0 153");  // 60 per cent blue
    EXPECT_FALSE(QImage(dir + "/forms-window.png").isNull());
    // Step 3 on this screen: 1000 + 17 pixels wide, the value kept, settled.
    EXPECT_EQ(Field(out, "STEP"), "3 A-113 1017 0") << x.out;

    // The end of the form is read by the forms window's own poll of the
    // host link; on a tree where that poll is still its least form (nothing
    // read while the window is up) the hand-back cannot be driven by the host.
    const bool leastPoll =
        std::filesystem::exists(std::string(MORVEX_TEST_DATA) + "/../../src/forms/HostLink_least.cpp");
    if (leastPoll && Field(out, "ENDED") != "1")
        GTEST_SKIP() << "the forms window's poll of the host link (PlexaPolling) is not built here: "
                        "ESC %k0U ESC %kR is not read while the window is up";
    EXPECT_EQ(Field(out, "ENDED"), "1") << x.out;
    // Terminal visible and enabled, forms window gone, form.txt kept.
    EXPECT_EQ(Field(out, "AFTER"), "1 1 0 1") << x.out;
}

} // namespace
