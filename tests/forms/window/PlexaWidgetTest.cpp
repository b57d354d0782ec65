// The Qt forms window on the offscreen platform: it shows the form's pixels,
// applies the scroll bars, takes its caption from the form, its close is
// refused while the host's forms application runs, and boxes opened while it
// shows rest on it.

#include "comm/CommTestAccess.h"
#include "support/CaptionFit.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "forms/gui/Plexa.h"
#include "output/gui/OutputWindows.h"
#include "platform/gui/PlatformGui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace mvtest {
namespace {

class PlexaWidgetTest : public ::testing::Test {
protected:
    void WriteForm(const std::string& text)
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, text);
    }
    // Shown as after a download, and built on the first tick.
    void ShowForm()
    {
        app->host.ShowFormsWindow();
        life.PollingTimer_Timer();
        QApplication::processEvents();
    }
    QRgb Shown(int x, int y) { return plexa.PlexaWindow->grab().toImage().pixel(x, y); }

    TestApp app;
    mv::forms::gui::Plexa plexa{*app};
    mv::WindowLife& life = app->forms.Life;
};

TEST_F(PlexaWidgetTest, ShowsTheFormsPixelsWithItsCaption)
{
    WriteForm("/CAPTION (Order entry)\r\n/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 100 100 100)\r\n"
              "/BOX (0 0 100 100 FILL 100 0 0 PENCOLOR 100 0 0)\r\n");
    ASSERT_FALSE(plexa.isVisible());
    ShowForm();
    EXPECT_TRUE(plexa.isVisible());
    EXPECT_EQ(plexa.windowTitle().toStdString(), "Order entry");
    EXPECT_EQ(QColor(Shown(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(Shown(plexa.PlexaWindow->width() - 5, 10)), QColor(255, 255, 255));
    // The tool buttons: refresh and size; reload only for the cached form.
    EXPECT_TRUE(plexa.PXcmd[0]->isVisible());
    EXPECT_TRUE(plexa.PXcmd[1]->isVisible());
    EXPECT_FALSE(plexa.PXcmd[2]->isVisible());
    EXPECT_EQ(plexa.PXcmd[0]->text(), "refresh");
}

TEST_F(PlexaWidgetTest, ScrollBarsFollowTheLayerAndMoveTheView)
{
    WriteForm("/BACKGROUND (WIDTH 800 HEIGHT 2400 FILL 100 100 100)\r\n"
              "/BOX (0 1200 800 2400 FILL 0 0 100 PENCOLOR 0 0 100)\r\n");
    ShowForm();
    QScrollBar* v = plexa.VerticalScroll;
    ASSERT_TRUE(v->isEnabled());
    // Across only as far as the form is wider than the window shows it.
    EXPECT_EQ(plexa.HorizontalScroll->isEnabled(),
              app->forms.Script.Layers().BackgroundWidth > app->forms.Model.DisplayWidth());
    EXPECT_EQ(v->maximum(), app->forms.Marks.VerticalScroll().Max);
    EXPECT_GT(v->maximum(), 0);
    EXPECT_EQ(QColor(Shown(5, 5)), QColor(255, 255, 255));
    v->setValue(v->maximum());
    QApplication::processEvents();
    EXPECT_EQ(app->forms.Redraw.View.Yoffset, v->maximum());
    EXPECT_EQ(QColor(Shown(5, 5)), QColor(0, 0, 255));
    // The bars never take the keyboard focus from the form.
    EXPECT_EQ(v->focusPolicy(), Qt::NoFocus);
}

// The host's next form fits the window: its bars have nothing to scroll and
// show no thumb, whatever the larger form before it gave them.
TEST_F(PlexaWidgetTest, ScrollBarsOfAFormThatFitsHaveNoRange)
{
    WriteForm("/BACKGROUND (WIDTH 1600 HEIGHT 2400 FILL 100 100 100)\r\n/CHECK (10 10 big)\r\n");
    mv::RecordingTransport* link = GoOnlineOverRecordingLink(*app);
    ASSERT_NE(link, nullptr);
    ShowForm();
    ASSERT_TRUE(plexa.VerticalScroll->isEnabled());
    ASSERT_TRUE(plexa.HorizontalScroll->isEnabled());
    ASSERT_GT(plexa.VerticalScroll->maximum(), 0);
    ASSERT_GT(plexa.HorizontalScroll->maximum(), 0);
    plexa.VerticalScroll->setValue(plexa.VerticalScroll->maximum() / 2);
    QApplication::processEvents();
    const std::string ESC = "\x1b";
    mv::RawComm(app->comm).NetInBuf +=
        ESC + "%kF/BACKGROUND (WIDTH 400 HEIGHT 300 FILL 100 100 100)\r\n/CHECK (10 10 small)\r\n" + ESC + "%kC";
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->forms.Model.GetObjectIndexByName("small") > 0; }, 10000));
    QApplication::processEvents();
    // Down the form fits; across it may not, on a screen narrower than the
    // form's least width: there the bar has the new form's range.
    QScrollBar* down = plexa.VerticalScroll;
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(down->maximum(), 0) << "a thumb for a range the form does not have";
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(app->forms.Redraw.View.Yoffset, 0);
    QScrollBar* across = plexa.HorizontalScroll;
    const int beyond = app->forms.Script.Layers().BackgroundWidth - app->forms.Model.DisplayWidth();
    EXPECT_EQ(across->isEnabled(), beyond > 0);
    EXPECT_EQ(across->maximum(), beyond > 0 ? (beyond + app->forms.Script.CharWidth() / 2) / app->forms.Script.CharWidth() : 0);
}

TEST_F(PlexaWidgetTest, CloseRefusedWhileTheHostApplicationRuns)
{
    WriteForm("/CAPTION (x)\r\n");
    ShowForm();
    app->host.download.SetHostFormsAppActive(true);
    plexa.close();
    EXPECT_TRUE(plexa.isVisible());
    EXPECT_EQ(app->platform.Headless().plainMessages.size(), 1u);
    app->host.download.SetHostFormsAppActive(false);
    plexa.close();
    EXPECT_FALSE(plexa.isVisible());
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(app->shell.HeadlessWindow.visible);
    EXPECT_TRUE(app->shell.HeadlessWindow.enabled);
}

// The offscreen screen is 800 x 600 pixels: step 2 does not fit it and the
// window is maximised; its size arrives after the resize that asked for it,
// as a window manager's does.
TEST_F(PlexaWidgetTest, LayoutFollowsTheMaximisedWindow)
{
    WriteForm("/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 100 100 100)\r\n/ENTRYBOX (10 10 12 name)\r\n");
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    };
    auto laidOut = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const QRect inner = plexa.rect();
        EXPECT_TRUE(inner.contains(plexa.StatusPanel0->geometry())) << "status bar inside the window";
        EXPECT_TRUE(inner.contains(plexa.VerticalScroll->geometry())) << "scroll bar inside the window";
        EXPECT_EQ(plexa.StatusPanel0->geometry().bottom(), inner.bottom()) << "status bar along the bottom";
        EXPECT_EQ(plexa.VerticalScroll->geometry().right(), inner.right()) << "scroll bar along the right";
        EXPECT_EQ(plexa.PlexaWindow->width(), app->forms.Model.DisplayWidth());
        EXPECT_EQ(plexa.PlexaWindow->height(), app->forms.Model.DisplayHeight());
        EXPECT_GE(app->forms.Script.Layers().BackgroundWidth, app->forms.Model.DisplayWidth());
        EXPECT_GE(app->forms.Script.Layers().BackgroundHeight, app->forms.Model.DisplayHeight());
    };
    ShowForm();
    settle();
    ASSERT_EQ(plexa.screen()->geometry().width(), 800);
    EXPECT_EQ(life.SizeIndex(), 2);
    EXPECT_TRUE(plexa.isMaximized());
    EXPECT_GT(plexa.width(), 0);
    laidOut("opened maximised");
    plexa.PXcmd[1]->click();  // step 1 fits: a normal window
    settle();
    EXPECT_EQ(life.SizeIndex(), 1);
    EXPECT_FALSE(plexa.isMaximized());
    laidOut("step 1");
    plexa.PXcmd[1]->click();  // step 2 again: maximised by the program
    settle();
    EXPECT_EQ(life.SizeIndex(), 2);
    EXPECT_TRUE(plexa.isMaximized());
    laidOut("step 2");
    plexa.PXcmd[1]->click();
    settle();
    ASSERT_FALSE(plexa.isMaximized());
    plexa.setWindowState(Qt::WindowMaximized);  // the user maximises
    settle();
    EXPECT_EQ(life.SizeIndex(), 2);
    laidOut("maximised by the user");
}

// The tool buttons' widths come in twips, their captions in the window's
// font, whose pixels grow with the font resolution (QT_FONT_DPI=120 makes
// the font a quarter larger, the twips' pixels stay). Every caption stays
// whole, and the buttons keep their order from the right, apart, before the
// scroll bar and inside the status bar.
TEST_F(PlexaWidgetTest, ToolButtonsShowTheirWholeCaptionsAtEveryFontResolution)
{
    const QFont font = plexa.font();
    const int twips = app->render.TwipsPerPixelX();
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " dots an inch");
        QFont scaled = font;
        if (font.pointSizeF() > 0) scaled.setPointSizeF(font.pointSizeF() * dpi / 96.0);
        else scaled.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * dpi / 96.0)));
        plexa.setFont(scaled);
        plexa.ApplyLayout(mv::forms::FormsModel::ComputeLayout(800, 600, twips, 2, true, {}));
        const QRect panel = plexa.StatusPanel0->rect();
        int right = plexa.HorizontalScroll->geometry().left();
        for (int i : {1, 0, 2}) {
            const QPushButton* b = plexa.PXcmd[i];
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_EQ(CaptionCut(b), "");
            EXPECT_LT(b->geometry().right(), right);
            EXPECT_TRUE(panel.contains(b->geometry()));
            right = b->geometry().left();
        }
    }
    plexa.setFont(font);
}

TEST_F(PlexaWidgetTest, HeldFunctionKeySendsOnceOnlyWithItsButton)
{
    WriteForm("/BUTTON (10 10 90 40 ok)\r\n/F10 (ok)\r\n/F7 (next)\r\n/ENTRYBOX (10 60 12 name)\r\n");
    mv::RecordingTransport* link = AttachRecordingLink(*app);
    app->host.Replies.MarkHostReady();
    ShowForm();
    ASSERT_GT(app->forms.Model.ObjectCount(), 0);
    // The window system repeats a held key as a release and a press with
    // one time stamp, marked as repeats or not, and ends it with a plain
    // release.
    auto hold = [&](QWidget* target, int key, bool marked) {
        auto send = [&](QEvent::Type t, bool repeat, unsigned long long time) {
            QKeyEvent e(t, key, Qt::NoModifier, QString(), repeat && marked);
            e.setTimestamp(marked ? 0 : time);
            QApplication::sendEvent(target, &e);
        };
        send(QEvent::KeyPress, false, 1000);
        for (unsigned long long i = 1; i <= 5; ++i) {
            send(QEvent::KeyRelease, true, 1000 + 40 * i);
            send(QEvent::KeyPress, true, 1000 + 40 * i);
        }
        send(QEvent::KeyRelease, false, 1300);
    };
    struct Case {
        const char* what;
        QWidget* target;
        int key;
        bool marked;
        std::string sent;
    };
    std::string six;
    for (int i = 0; i < 6; ++i) six += "NEXT:next\r";
    const std::vector<Case> cases = {
        {"F10 with its button, on the picture", plexa.PlexaWindow, Qt::Key_F10, true, "OK:ok\r"},
        {"... repeats not marked", plexa.PlexaWindow, Qt::Key_F10, false, "OK:ok\r"},
        {"F10 with its button, in the entry box", plexa.Live.Widget(mv::forms::LiveControl::EntryBox0), Qt::Key_F10,
         true, "OK:ok\r"},
        {"... repeats not marked", plexa.Live.Widget(mv::forms::LiveControl::EntryBox0), Qt::Key_F10, false,
         "OK:ok\r"},
        {"F7 without a button: every repeat", plexa.PlexaWindow, Qt::Key_F7, true, six},
        {"... repeats not marked", plexa.PlexaWindow, Qt::Key_F7, false, six},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link->sent.clear();
        hold(c.target, c.key, c.marked);
        // The last release waits a moment for a repeat's press before it counts.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return link->sent == c.sent && !app->forms.Redraw.ShowButtonDown(); }, 5000));
        EXPECT_EQ(link->sent, c.sent);
        EXPECT_FALSE(app->forms.Redraw.ShowButtonDown()) << "the button comes up with the key";
    }
}

TEST_F(PlexaWidgetTest, BoxesOpenOverTheFormsWindowWhileItShows)
{
    // With the forms window in the main window's place, a message and a
    // dialog of the main window open over the forms window, not over the
    // box that happens to be active.
    WriteForm("/CAPTION (x)\r\n");
    ShowForm();
    ASSERT_TRUE(plexa.isVisible());
    mv::InstallDesktopPlatform(*app);
    mv::OutputWindows windows(*app);
    QMessageBox other(QMessageBox::NoIcon, "Other box", "on its way out");
    other.setModal(false);
    struct Case {
        const char* name;
        std::function<void()> open;
    } const cases[] = {
        {"a plain message", [&] { app->platform.Desktop().OpenPlainMessage("Message", "text", {}); }},
        {"the replace question", [&] { windows.ConfirmReplace(app.home()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QWidget* owner = nullptr;
        bool seen = false;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = true;
            owner = box->parentWidget();
            box->reject();
        });
        watcher.start();
        c.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
        EXPECT_EQ(owner, &plexa);
    }
}

} // namespace
} // namespace mvtest
