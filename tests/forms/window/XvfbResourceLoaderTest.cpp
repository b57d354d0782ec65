// The "Resource Loader" under a real window manager (openbox on an X
// server): the host's form names a picture that a slow HTTP server on
// 127.0.0.1 trickles, and while it comes the user clicks on the form and
// activates the forms window. The loader is a transient window of the forms
// window and stays stacked above it throughout.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "forms/resources/ResourceFixture.h"

#include "forms/gui/FormsWindowsInstall.h"
#include "forms/gui/Plexa.h"
#include "forms/gui/ResourceLoaderWindow.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string ESC = "\x1b";

template <typename W>
W* ShownTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<W*>(w); p && p->isVisible()) return p;
    return nullptr;
}

TEST(XvfbResourceLoaderChild, Window)
{
    if (!std::getenv("MORVEX_LOADER_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb loader test";
    // One picture, 8,000 bytes in pieces of 100 every 100 ms: eight seconds.
    restest::TricklingHttp pictures(restest::Pattern(8000), 100, 100);
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    mvtest::TestApp app(60);
    app->comm.SetLinkOpener(nullptr);  // the real Telnet link
    mv::InstallFormsLoaderWindow(*app);
    mv::MV splash(*app, "");
    QTcpSocket* host = nullptr;
    mv::Terminal* t = mvtest::ShowLinkedMainWindow(*app, splash, peer, &host);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(host, nullptr);
    mvtest::PrintReady(*t);

    // While the picture comes, the windows are named once to the parent,
    // with a point on the form to click; the loader's state is kept at the
    // end of the download.
    bool named = false, downloadEnded = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* loader = ShownTopLevel<mv::forms::ResourceLoaderWindow>();
        auto* plexa = ShownTopLevel<mv::forms::gui::Plexa>();
        if (named || !loader || !plexa) return;
        named = true;
        const QPoint click = plexa->PlexaWindow->mapToGlobal(QPoint(300, 300));
        std::printf("LOADER %llu %llu %d %d\n", static_cast<unsigned long long>(loader->winId()),
                    static_cast<unsigned long long>(plexa->winId()), click.x(), click.y());
        std::fflush(stdout);
    });
    watch.start(50);
    host->write(QByteArray::fromStdString(
        ESC + "%k1U" + ESC + "%kF/CAPTION (Pictures)\r\n/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 90 90 85)\r\n" +
        "/RESOURCES (slow.gif)\r\n/RESOURCESERVER (http://127.0.0.1:" + std::to_string(pictures.port()) + "/)\r\n" +
        "/BOX (40 40 300 120 FILL 0 0 60)\r\n" + ESC + "%kC"));
    host->flush();
    downloadEnded = restest::RunUntil(
        [&] {
            return named && app->forms.Life.PlexaInitialized() && !app->forms.Script.Running() &&
                   !ShownTopLevel<mv::forms::ResourceLoaderWindow>();
        },
        40000);
    std::printf("DOWNLOADED %d %d\n", downloadEnded ? 1 : 0, pictures.requests);
    std::printf("END\n");
    std::fflush(stdout);
    app->comm.Disconnect_Click();
    splash.Form_Unload();
}

// The client windows from the bottom of the stack to its top.
std::vector<unsigned long> Stacking(mvtest::XvfbChild& x)
{
    return mvtest::XvfbChild::WindowIds(x.run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
}

// Where in the stack a window lies (-1: not in it).
int Place(const std::vector<unsigned long>& stack, unsigned long id)
{
    const auto it = std::find(stack.begin(), stack.end(), id);
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

TEST(XvfbResourceLoader, TheLoaderIsTransientForTheFormsWindowAndStaysAboveIt)
{
    if (std::getenv("MORVEX_LOADER_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    qputenv("QT_FONT_DPI", "96");
    mvtest::XvfbChild x("XvfbResourceLoaderChild.*", "MORVEX_LOADER_CHILD", "1280x1024x24",
                        {"openbox", "--sm-disable"});
    qunsetenv("QT_FONT_DPI");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    const std::string named = x.WaitForLine("LOADER", 30000);
    ASSERT_FALSE(named.empty()) << x.out;
    unsigned long loader = 0, forms = 0;
    int cx = 0, cy = 0;
    ASSERT_EQ(std::sscanf(named.c_str(), "%lu %lu %d %d", &loader, &forms, &cx, &cy), 4) << named;

    // A transient window of the forms window, as a dialog is.
    const std::vector<unsigned long> owner =
        mvtest::XvfbChild::WindowIds(x.run("xprop", {"-id", QString::number(loader), "WM_TRANSIENT_FOR"}));
    EXPECT_EQ(owner, std::vector<unsigned long>{forms});

    // A click on the form (which raises the window it lands in), then the
    // forms window activated: the loader stays above it each time.
    x.xdo({"mousemove", "--sync", QString::number(cx), QString::number(cy)});
    x.xdo({"click", "1"});
    QThread::msleep(600);
    std::vector<unsigned long> stack = Stacking(x);
    ASSERT_GE(Place(stack, forms), 0);
    EXPECT_GT(Place(stack, loader), Place(stack, forms)) << "after the click";
    x.xdo({"windowactivate", "--sync", QString::number(forms)});
    QThread::msleep(600);
    stack = Stacking(x);
    EXPECT_GT(Place(stack, loader), Place(stack, forms)) << "after the activation";
    // The picture was still coming: the loader was up all the while.
    x.xdo({"click", "1"});
    QThread::msleep(300);
    EXPECT_GT(Place(Stacking(x), loader), Place(Stacking(x), forms)) << "after a second click";
    EXPECT_TRUE(x.run("xwininfo", {"-id", QString::number(loader)}).contains("IsViewable"));

    ASSERT_TRUE(x.Finish(60000)) << x.out;
    EXPECT_EQ(x.Line("DOWNLOADED"), "1 1") << x.out;
}

} // namespace
