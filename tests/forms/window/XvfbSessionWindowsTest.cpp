// The session's windows in the real program on an X server with a window
// manager (openbox), over Telnet to a host on 127.0.0.1: a form that comes
// while a dialog of the terminal window is up opens once the dialog is
// answered and takes the user's keys; the forms window's improper-exit
// warning goes with the window when the host hands the terminal back; a
// forms window maximised and restored by the window manager shows its form
// as before, at the place it had, and the host's next large form opens narrower than the screen.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "forms/gui/Plexa.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "platform/gui/PlatformGui.h"
#include "platform/Platform.h"
#include "settings/gui/TermSetupForm.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

const std::string ESC = "\x1b";
const std::string kForm = ESC + "%k1U" + ESC + "%kF/ENTRYBOX (100 100 30 name)\r\n/CHECK (100 200 agree)\r\n" + ESC +
                          "%kC" + "name:abc\r" + "\x11";

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

mv::forms::gui::Plexa* ShownFormsWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<mv::forms::gui::Plexa*>(w); p && p->isVisible()) return p;
    return nullptr;
}

int VisibleDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible()) ++n;
    return n;
}

// The form is up and built with its box's value.
bool FormUp(mv::App& app)
{
    const mv::forms::CursorRecord* box = app.forms.Model.CursorAt(1);
    return ShownFormsWindow() && app.forms.Life.PlexaInitialized() && !app.forms.Script.Running() && box &&
           box->Text == "abc";
}

// The child's side: the main window shown and linked over the real Telnet
// link to a host in the test, its READY line printed.
struct LinkedChild {
    LinkedChild()
    {
        if (!peer.listen(QHostAddress::LocalHost, 0)) return;
        app->comm.SetLinkOpener(nullptr);
        t = mvtest::ShowLinkedMainWindow(*app, splash, peer, &host);
        if (Up()) mvtest::PrintReady(*t);
    }
    bool Up() const { return t && host; }
    // The host's form, built with its box's value, and a moment to look.
    bool ShowForm()
    {
        host->write(QByteArray::fromStdString(kForm));
        host->flush();
        const bool up = mvtest::RunEventsUntil([&] { return FormUp(*app); }, 20000);
        QTest::qWait(1500);
        return up;
    }
    // What the host is sent up to the first CR (the user's values).
    std::string SentLine()
    {
        std::string sent;
        mvtest::RunEventsUntil(
            [&] {
                sent += host->readAll().toStdString();
                return sent.find('\r') != std::string::npos;
            },
            8000);
        return sent;
    }
    // The host ends its application and takes the form down.
    void HandBack()
    {
        host->write(QByteArray::fromStdString(ESC + "%k0U" + ESC + "%kR"));
        host->flush();
        mvtest::RunEventsUntil([&] { return !app->forms.PlexaWindowActive() && t->isVisible(); }, 10000);
    }
    void End()
    {
        Say("END 1");
        app->comm.Disconnect_Click();
        splash.Form_Unload();
    }
    QTcpServer peer;
    mvtest::TestApp app{60};
    mv::MV splash{*app, ""};
    QTcpSocket* host = nullptr;
    mv::Terminal* t = nullptr;
};

// The parent's side: the child on its own X server with openbox.
std::unique_ptr<mvtest::XvfbChild> StartChild(const char* test, const QString& screen = "1280x1024x24")
{
    qputenv("QT_FONT_DPI", "96");
    auto x = std::make_unique<mvtest::XvfbChild>(QString("XvfbSessionWindowsChild.") + test, "MORVEX_SESSION_CHILD",
                                                 screen, QStringList{"openbox", "--sm-disable"});
    qunsetenv("QT_FONT_DPI");
    return x;
}

// The parent's side: the child has ended the normal way.
void ExpectChildEnds(mvtest::XvfbChild& x)
{
    ASSERT_FALSE(x.WaitForLine("END", 30000).empty()) << x.out;
    ASSERT_TRUE(x.Finish(30000)) << x.out;
}

// The child: the terminal over Telnet; each dialog in turn is opened, and
// while it is up (the user looking at it) the host sends its form.
TEST(XvfbSessionWindowsChild, FormUnderADialog)
{
    if (!std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb session test";
    LinkedChild c;
    ASSERT_TRUE(c.Up());
    mvtest::TestApp& app = c.app;
    mv::Terminal* t = c.t;
    QTcpSocket* host = c.host;

    const std::function<void()> dialogs[] = {
        [&] { mv::DefnFuncKeys_Click(*app, t); },
        [&] { mv::TermSetup_Click(*app, t); },
    };
    int n = 0;
    for (const auto& open : dialogs) {
        ++n;
        mvtest::RunEventsUntil([&] { return t->isVisible() && t->isActiveWindow(); }, 5000);
        host->readAll();
        // While the dialog is up: the form, then the user's Esc.
        QTimer watch;
        int stage = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stage == 0 && VisibleDialogs() == 1 && QApplication::activeModalWidget()) {
                stage = 1;
                host->write(QByteArray::fromStdString(kForm));
                host->flush();
                QTimer::singleShot(1500, [&, n] {
                    stage = 2;
                    Say("ESCAPE" + std::to_string(n) + " " + std::to_string(VisibleDialogs()));
                });
            }
        });
        watch.start(50);
        open();
        watch.stop();
        const bool up = mvtest::RunEventsUntil([&] { return FormUp(*app); }, 20000);
        QTest::qWait(1000);
        host->readAll();
        Say("TYPE" + std::to_string(n) + " " + (up ? "1" : "0"));
        const std::string sent = c.SentLine();
        QTest::qWait(200);
        Say("SENT" + std::to_string(n) + " " + std::to_string(VisibleDialogs()) + " " + mvtest::Hex(sent));
        c.HandBack();
        QTest::qWait(300);
    }
    c.End();
}

TEST(XvfbSessionWindows, AFormThatComesUnderATerminalDialogTakesTheKeysOnceTheDialogIsAnswered)
{
    if (std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const auto child = StartChild("FormUnderADialog");
    mvtest::XvfbChild& x = *child;
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    for (const char* n : {"1", "2"}) {
        SCOPED_TRACE(std::string("dialog ") + n);
        const std::string escape = x.WaitForLine(std::string("ESCAPE") + n, 30000);
        ASSERT_FALSE(escape.empty()) << x.out;
        x.key("Escape");
        const std::string ready = x.WaitForLine(std::string("TYPE") + n, 30000);
        ASSERT_EQ(ready, "1") << "the form did not come up\n" << x.out;
        x.xdo({"key", "--delay", "60", "End", "Z", "Tab"});
        const std::string seen = x.WaitForLine(std::string("SENT") + n, 20000);
        ASSERT_FALSE(seen.empty()) << x.out;
        EXPECT_EQ(seen.substr(0, seen.find(' ')), "0") << "a dialog was left";
        EXPECT_EQ(mvtest::Unhex(seen.substr(seen.find(' ') + 1)), "NAME:abcZ\r");
    }
    ExpectChildEnds(x);
}

// The child: a form while the host application runs; the host asks for the
// window's close (the warning comes), then ends its application and takes
// the form down.
TEST(XvfbSessionWindowsChild, WarningAtTheHandBack)
{
    if (!std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb session test";
    LinkedChild c;
    ASSERT_TRUE(c.Up());
    mvtest::TestApp& app = c.app;
    mv::Terminal* t = c.t;
    QTcpSocket* host = c.host;
    // The program's own boxes, as windows on the screen.
    mv::InstallDesktopPlatform(*app);
    const bool up = c.ShowForm();
    host->readAll();
    host->write(QByteArray::fromStdString(ESC + "%k1U" + ESC + "%kR"));
    host->flush();
    const bool warned = mvtest::RunEventsUntil([&] { return app->shell.ImproperExitWarningUp(); }, 10000);
    QTest::qWait(1000);
    Say(std::string("WARNED ") + (up && warned ? "1" : "0"));
    // The parent looks for the warning on the screen meanwhile.
    QTest::qWait(3000);
    host->write(QByteArray::fromStdString(ESC + "%k0U" + ESC + "%kR"));
    host->flush();
    const bool back = mvtest::RunEventsUntil([&] { return !app->forms.PlexaWindowActive() && t->isVisible(); }, 10000);
    Say(std::string("BACK ") + (back ? "1" : "0"));
    QTest::qWait(3000);
    Say("CHECKED " + std::to_string(app->shell.ImproperExitWarningUp() ? 1 : 0));
    mvtest::RunEventsUntil([] { return false; }, 2000);
    c.End();
}

TEST(XvfbSessionWindows, TheFormsWindowsWarningGoesWithItAtTheHandBack)
{
    if (std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const auto child = StartChild("WarningAtTheHandBack");
    mvtest::XvfbChild& x = *child;
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    ASSERT_EQ(x.WaitForLine("WARNED", 40000), "1") << x.out;
    const auto warningShown = [&] {
        return !x.run(x.xdotool, {"search", "--onlyvisible", "--name", "Improper Exit Warning"}).trimmed().isEmpty();
    };
    EXPECT_TRUE(warningShown()) << "the warning did not come up";
    ASSERT_EQ(x.WaitForLine("BACK", 20000), "1") << x.out;
    // Three seconds after the hand-back.
    ASSERT_FALSE(x.WaitForLine("CHECKED", 20000).empty()) << x.out;
    EXPECT_EQ(x.Line("CHECKED"), "0") << "the warning is still up";
    EXPECT_FALSE(warningShown()) << "the warning outlived its window";
    ExpectChildEnds(x);
}

// The child: a form on a 1600-pixel screen; the parent has the window
// manager maximise and restore the window; then the host's next form, of
// 1600 by 1200 pixels.
TEST(XvfbSessionWindowsChild, MaximiseAndRestore)
{
    if (!std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb session test";
    LinkedChild c;
    ASSERT_TRUE(c.Up());
    mvtest::TestApp& app = c.app;
    QTcpSocket* host = c.host;
    const bool up = c.ShowForm();
    mv::forms::gui::Plexa* plexa = ShownFormsWindow();
    Say("UP " + std::string(up && plexa ? std::to_string(plexa->winId()) : "0"));
    // The parent's turn (the window manager maximises and restores the
    // window, and the parent takes its pictures): events run meanwhile, in
    // an event loop that waits for them as the program's own does (the
    // window manager's restore then meets the program as it does in use).
    {
        QEventLoop turn;
        QTimer::singleShot(12000, &turn, &QEventLoop::quit);
        turn.exec();
    }
    Say("STEP " + std::to_string(app->forms.Life.SizeIndex()));
    host->write(QByteArray::fromStdString(ESC + "%kF/BACKGROUND (WIDTH 1600 HEIGHT 1200)\r\n/BOX (10 10 1500 1100)\r\n" +
                                          ESC + "%kC"));
    host->flush();
    mvtest::RunEventsUntil([] { return false; }, 4000);
    plexa = ShownFormsWindow();
    Say("NEXT " + std::to_string(plexa ? plexa->frameGeometry().width() : 0) + " " +
        std::to_string(plexa && plexa->isMaximized() ? 1 : 0) + " " + std::to_string(app->forms.Life.SizeIndex()));
    c.End();
}

// The share of pixels that differ between two pictures of the same size
// (1 when the sizes differ).
double DifferingShare(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size()) return 1;
    long differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
    return double(differ) / (double(a.width()) * a.height());
}

TEST(XvfbSessionWindows, AWindowMaximisedAndRestoredShowsItsFormAsBeforeAndTheNextFormFitsTheScreen)
{
    if (std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const QString import = QStandardPaths::findExecutable("import");
    const QString wmctrl = QStandardPaths::findExecutable("wmctrl");
    if (import.isEmpty() || wmctrl.isEmpty()) GTEST_SKIP() << "ImageMagick's import or wmctrl is not installed";
    const auto child = StartChild("MaximiseAndRestore", "1600x1200x24");
    mvtest::XvfbChild& x = *child;
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    const std::string id = x.WaitForLine("UP", 40000);
    ASSERT_FALSE(id.empty() || id == "0") << x.out;
    const QString window = QString::fromStdString(id);
    QTemporaryDir shots;
    const auto picture = [&](const QString& name) {
        const QString path = shots.filePath(name);
        x.run(import, {"-window", window, path});
        return QImage(path);
    };
    // The window's place on the screen, as the window manager has it.
    const auto place = [&] {
        const QByteArray shell = x.run(x.xdotool, {"getwindowgeometry", "--shell", window});
        QPoint at(-1, -1);
        for (const QByteArray& line : shell.split('\n')) {
            if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
            if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
        }
        return at;
    };
    const QImage before = picture("before.png");
    const QPoint placeBefore = place();
    x.run(wmctrl, {"-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"});
    QThread::msleep(2500);
    const QImage maximised = picture("maximised.png");
    x.run(wmctrl, {"-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz"});
    QThread::msleep(2500);
    const QImage after = picture("after.png");
    const QPoint placeAfter = place();
    ASSERT_FALSE(before.isNull());
    ASSERT_GE(placeBefore.x(), 0) << "xdotool gave no place for the window";
    EXPECT_LE((placeAfter - placeBefore).manhattanLength(), 4)
        << "the window was at " << placeBefore.x() << "," << placeBefore.y() << " before the maximise, at "
        << placeAfter.x() << "," << placeAfter.y() << " after the restore";
    EXPECT_GT(maximised.width(), before.width()) << "the window manager did not maximise the window";
    EXPECT_LE(DifferingShare(before, after), 0.01)
        << "before " << before.width() << "x" << before.height() << ", after " << after.width() << "x"
        << after.height();
    const std::string next = x.WaitForLine("NEXT", 30000);
    ASSERT_FALSE(next.empty()) << x.out;
    const int width = std::stoi(next.substr(0, next.find(' ')));
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 1600) << x.Line("STEP") << " / " << next;
    EXPECT_EQ(next.substr(next.find(' ') + 1, 1), "0") << "the next form opened maximised";
    ExpectChildEnds(x);
}

// The child: in turn, each box that may be up over the forms window when
// the host hands the terminal back (a message such as the large-font
// warning or the host's error box, the hard reset question, the error
// window) is opened over the form; the host then ends its application and
// takes the form down.
TEST(XvfbSessionWindowsChild, BoxesAtTheHandBack)
{
    if (!std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb session test";
    LinkedChild c;
    ASSERT_TRUE(c.Up());
    mv::InstallDesktopPlatform(*c.app);
    mv::DesktopPort& desktop = c.app->platform.Desktop();
    int answers = 0;
    const std::function<void()> boxes[] = {
        [&] { desktop.OpenPlainMessage("Changing Large-Font Setting", "A box over the form", [&] { ++answers; }); },
        [&] { desktop.OpenQuestion("Hard Reset", "A question over the form", [&](bool) { ++answers; }); },
        [&] { desktop.OpenErrorWindow("Error", "An error over the form", "", [&] { ++answers; }); },
    };
    int n = 0;
    for (const auto& open : boxes) {
        ++n;
        answers = 0;
        const bool up = c.ShowForm();
        c.host->readAll();
        open();
        QTest::qWait(1000);
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        Say("BOX" + std::to_string(n) + " " + std::to_string(up && box ? box->winId() : 0));
        c.HandBack();
        const bool back = !c.app->forms.PlexaWindowActive() && c.t->isVisible();
        Say("BACK" + std::to_string(n) + " " + (back ? std::to_string(c.t->winId()) : "0"));
        // The parent looks, three seconds after the hand-back, and answers.
        mvtest::RunEventsUntil([&] { return answers > 0; }, 15000);
        QTest::qWait(300);
        Say("ANSWERED" + std::to_string(n) + " " + std::to_string(answers) + " " +
            std::to_string(QApplication::activeModalWidget() ? 1 : 0));
    }
    c.End();
}

TEST(XvfbSessionWindows, EachBoxOverTheFormsWindowStaysAboveTheTerminalAtTheHandBackAndIsAnswered)
{
    if (std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (xprop.isEmpty()) GTEST_SKIP() << "xprop is not installed";
    const auto child = StartChild("BoxesAtTheHandBack");
    mvtest::XvfbChild& x = *child;
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    for (const char* n : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("box ") + n);
        const std::string box = x.WaitForLine(std::string("BOX") + n, 40000);
        ASSERT_FALSE(box.empty() || box == "0") << x.out;
        const std::string terminal = x.WaitForLine(std::string("BACK") + n, 20000);
        ASSERT_FALSE(terminal.empty() || terminal == "0") << x.out;
        QThread::msleep(3000);
        // Bottom to top, the windows the window manager shows.
        const std::vector<unsigned long> stack =
            mvtest::XvfbChild::WindowIds(x.run(xprop, {"-root", "_NET_CLIENT_LIST_STACKING"}));
        const auto place = [&](const std::string& id) {
            const auto it = std::find(stack.begin(), stack.end(), std::stoul(id));
            return it == stack.end() ? -1 : int(it - stack.begin());
        };
        EXPECT_GE(place(terminal), 0) << "the terminal window is not on the screen";
        EXPECT_GE(place(box), 0) << "the box is not on the screen";
        EXPECT_GT(place(box), place(terminal)) << "the box is behind the terminal window";
        x.key("Escape");
        const std::string answered = x.WaitForLine(std::string("ANSWERED") + n, 20000);
        EXPECT_EQ(answered, "1 0") << "the box was not answered";
    }
    ExpectChildEnds(x);
}

// The child: the host's forms application runs and the user asks to leave
// the terminal: the main window's own warning comes up. While it is up the
// host sends a form and its value.
TEST(XvfbSessionWindowsChild, FormUnderTheMainWindowsWarning)
{
    if (!std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb session test";
    LinkedChild c;
    ASSERT_TRUE(c.Up());
    mv::InstallDesktopPlatform(*c.app);
    c.host->write(QByteArray::fromStdString(ESC + "%k1U"));
    c.host->flush();
    mvtest::RunEventsUntil([&] { return c.app->host.download.HostFormsAppActive(); }, 10000);
    c.app->shell.ExitTerminal_Click();
    const bool warned = mvtest::RunEventsUntil([&] { return c.app->shell.ImproperExitWarningUp(); }, 10000);
    c.host->readAll();
    c.host->write(QByteArray::fromStdString(kForm));
    c.host->flush();
    mvtest::RunEventsUntil([] { return false; }, 2500);
    Say(std::string("WARNED ") + (warned ? "1" : "0") + " " + (ShownFormsWindow() ? "1" : "0") + " " +
        (c.t->isVisible() ? "1" : "0"));
    const bool up = mvtest::RunEventsUntil([&] { return FormUp(*c.app); }, 20000);
    QTest::qWait(1000);
    c.host->readAll();
    Say(std::string("TYPE ") + (up ? "1" : "0") + " " + (c.app->shell.ImproperExitWarningUp() ? "1" : "0"));
    Say("SENT " + mvtest::Hex(c.SentLine()));
    c.HandBack();
    c.End();
}

TEST(XvfbSessionWindows, AFormThatComesUnderTheMainWindowsWarningShowsOnceItIsAnswered)
{
    if (std::getenv("MORVEX_SESSION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const auto child = StartChild("FormUnderTheMainWindowsWarning");
    mvtest::XvfbChild& x = *child;
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    const std::string warned = x.WaitForLine("WARNED", 40000);
    ASSERT_EQ(warned.substr(0, 1), "1") << x.out;
    EXPECT_EQ(warned, "1 0 1") << "the forms window came over the warning";
    EXPECT_FALSE(x.run(x.xdotool, {"search", "--onlyvisible", "--name", "Improper Exit Warning"}).trimmed().isEmpty())
        << "the warning is not on the screen";
    x.key("Return");
    const std::string ready = x.WaitForLine("TYPE", 30000);
    ASSERT_EQ(ready, "1 0") << "the form did not come up once the warning was answered\n" << x.out;
    x.xdo({"key", "--delay", "60", "End", "Z", "Tab"});
    const std::string seen = x.WaitForLine("SENT", 20000);
    EXPECT_EQ(mvtest::Unhex(seen), "NAME:abcZ\r");
    ExpectChildEnds(x);
}

} // namespace
