// Which control of the Qt forms window holds the keyboard: keys typed faster
// than the focus moves between objects, and function keys pressed while an
// entry box or a pick list is open.

#include "comm/CommTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "forms/gui/Plexa.h"
#include "forms/resources/ResourceFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace mvtest {
namespace {

using mv::forms::LiveControl;

class FormsKeysTest : public ::testing::Test {
protected:
    // The form cached, on a link whose host is ready.
    void CacheForm(const std::string& text)
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, text);
        auto l = std::make_unique<mv::RecordingTransport>();
        link = l.get();
        app->comm.AttachLink(std::move(l));
        app->comm.SetRemoteMode(true);
        mv::RawComm(app->comm).connection.ConnectType = 1;
        mv::RawComm(app->comm).connection.NetworkType = 2;
        app->host.Replies.MarkHostReady();
    }
    // The window up with the form built.
    void ShowForm(const std::string& text)
    {
        CacheForm(text);
        app->host.ShowFormsWindow();
        app->forms.Life.PollingTimer_Timer();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&plexa));
        QApplication::processEvents();
        ASSERT_GT(app->forms.Model.ObjectCount(), 0);
    }
    // Lets events run until done() or the time is up.
    bool Until(const std::function<bool()>& done, int ms = 10000) { return QTest::qWaitFor(done, ms); }
    // A key as the window system delivers it: to the control that holds
    // the keyboard when the event is handled.
    void Post(int key, const QString& text)
    {
        QWindow* w = plexa.windowHandle();
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
    void Type(int key, const QString& text = QString())
    {
        Post(key, text);
        QApplication::processEvents();
    }
    std::string Focused()
    {
        std::string n;
        app->forms.Model.EntryName(app->forms.Model.CurFocusObj(), n);
        return n;
    }
    QWidget* Box(LiveControl c) { return plexa.Live.Widget(c); }

    TestApp app;
    mv::forms::gui::Plexa plexa{*app};
    mv::RecordingTransport* link = nullptr;
};

// r001 Tab r002 Tab ... posted at once, as a barcode scanner types them:
// each key reaches the box that has the focus when it is handled, so the
// two boxes take turns and nothing is lost between them.
TEST_F(FormsKeysTest, AKeyBurstFollowsTheFocusFromBoxToBox)
{
    ShowForm("/ENTRYBOX (20 20 40 first MAXCHARS 500)\r\n/ENTRYBOX (20 60 40 second MAXCHARS 500)\r\n");
    ASSERT_EQ(Focused(), "first");
    const int records = 100;
    std::string want, texts[2];
    for (int i = 1; i <= records; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "r%03d", i);
        for (const char c : std::string(word)) Post(c == 'r' ? Qt::Key_R : Qt::Key_0 + (c - '0'), QString(QChar(c)));
        Post(Qt::Key_Tab, "\t");
        std::string& text = texts[(i - 1) % 2];
        text += word;
        want += std::string(i % 2 ? "FIRST:" : "SECOND:") + text + "\r";
    }
    EXPECT_TRUE(Until([&] { return link->sent.size() >= want.size(); })) << link->sent;
    EXPECT_EQ(link->sent, want);
    EXPECT_EQ(app->forms.Model.CursorAt(1)->Text, texts[0]);
    EXPECT_EQ(app->forms.Model.CursorAt(2)->Text, texts[1]);
    EXPECT_EQ(Focused(), "first");
    EXPECT_EQ(plexa.focusWidget(), Box(LiveControl::EntryBox0));
}

// F10 is bound to the OK button. Pressed in the open entry box, then Z and
// Tab: the button's record, then the box's value with the Z; the keyboard
// never leaves the box. Pressed in the open single-pick list, then Down:
// the selection changes and the list keeps the keyboard. The released
// button has no focus ring while the focus is elsewhere.
TEST_F(FormsKeysTest, AFunctionKeyLeavesTheKeyboardWithTheOpenBoxOrList)
{
    ShowForm("/ENTRYBOX (20 20 20 name)\r\n/PICKLIST (20 60 10 colour)\r\n/ENTRYBOX (20 100 20 city)\r\n"
             "/BUTTON (20 160 120 190 ok)\r\n/F10 (ok)\r\n");
    std::string colours = "colour:|red|green|blue|*|green|";
    app->forms.Commands.ExecuteHostCmd(colours);
    QApplication::processEvents();
    const mv::forms::PictureLayers& layers = app->forms.Script.Layers();
    // The released button looks as the form draws it: no mark around it.
    auto unmarked = [&] {
        const QRect ring(19, 159, 102, 32);
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x = ring.left(); x <= ring.right(); ++x)
                if (layers.cursor.image.pixel(x, y) != layers.data.image.pixel(x, y)) return false;
        return true;
    };
    auto f10 = [&] {
        const std::size_t sent = link->sent.size();
        Type(Qt::Key_F10);
        // The key may wait for the form; its record goes, and the release
        // counts once no repeat follows it: the button comes up.
        EXPECT_TRUE(Until([&] { return link->sent.size() > sent && !app->forms.Redraw.ShowButtonDown(); }))
            << "F10's record: " << link->sent << (app->forms.Redraw.ShowButtonDown() ? ", its button stays down" : "");
    };

    ASSERT_EQ(Focused(), "name");
    for (const char c : std::string("XabcYQ")) Type(Qt::Key_A, QString(QChar(c)));
    f10();
    EXPECT_EQ(link->sent, "OK:ok\r");
    EXPECT_EQ(plexa.focusWidget(), Box(LiveControl::EntryBox0));
    EXPECT_TRUE(unmarked());
    Type(Qt::Key_Z, "Z");
    Type(Qt::Key_Tab, "\t");
    EXPECT_EQ(link->sent, "OK:ok\rNAME:XabcYQZ\r");
    ASSERT_EQ(Focused(), "colour");
    ASSERT_EQ(plexa.focusWidget(), Box(LiveControl::SinglePickBox));

    auto* list = static_cast<QComboBox*>(Box(LiveControl::SinglePickBox));
    ASSERT_EQ(list->currentIndex(), 1);
    link->sent.clear();
    f10();
    EXPECT_EQ(link->sent, "OK:ok\r");
    Type(Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(Focused(), "colour");
    EXPECT_EQ(plexa.focusWidget(), list);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(unmarked());
    Type(Qt::Key_Tab, "\t");
    EXPECT_EQ(link->sent, "OK:ok\rCOLOUR:|red|green|blue|*|blue|\r");
    EXPECT_EQ(Focused(), "city");
}

// A key held down with auto-repeat while the form cannot take keys (its
// script runs a long download): a scanner's burst of keys is kept, those
// beyond it are dropped with a beep, and the kept ones reach the box once
// the form can take them.
TEST_F(FormsKeysTest, KeysKeptWhileTheFormIsBusyAreBounded)
{
    ShowForm("/ENTRYBOX (20 20 40 first MAXCHARS 5000)\r\n/ENTRYBOX (20 60 40 second)\r\n");
    ASSERT_EQ(Focused(), "first");
    auto& waiting = plexa.Live.Keys();
    const std::size_t bound = mv::forms::gui::WaitingKeys::kMaxPresses;
    const int held = 3000;
    const int beeps = app->platform.beepCount;
    app->forms.Input.SetKeyHandlerBusy(true);
    for (int i = 0; i < held; ++i) Post(Qt::Key_A, "a");
    QApplication::processEvents();
    EXPECT_EQ(waiting.Kept(), 2 * bound);
    EXPECT_EQ(app->platform.beepCount - beeps, held - static_cast<int>(bound));
    // A key released after the drops still reaches its box with its press.
    app->forms.Input.SetKeyHandlerBusy(false);
    ASSERT_TRUE(Until([&] { return waiting.Kept() == 0; }));
    auto* box = static_cast<QLineEdit*>(Box(LiveControl::EntryBox0));
    EXPECT_EQ(box->text().toStdString(), std::string(bound, 'a'));
    EXPECT_EQ(Focused(), "first");
    // The form takes keys as before.
    Type(Qt::Key_B, "b");
    EXPECT_EQ(box->text().size(), static_cast<qsizetype>(bound + 1));
}

// The host's next form names a picture that comes from a slow server, and
// a burst of 300 keys is typed at the window meanwhile. The keys wait while
// the form is built and until its first box has been drawn with the focus,
// which their own turn does when no repaint has come before it; then they
// reach that box whole and in order, the window's repaint leaves them there,
// and the Tab that follows sends them to the host.
TEST_F(FormsKeysTest, ABurstTypedWhileTheFormsFileComesReachesItsFirstBox)
{
    ShowForm("/ENTRYBOX (20 20 40 before)\r\n");
    restest::TricklingHttp server(restest::Pattern(2400), 400, 100);  // about half a second
    std::string typed;
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
    bool posted = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        mv::forms::ResourceDownload* run = app->forms.Link.LastResourceRun();
        if (posted || !run || !run->Running() || server.requests == 0) return;
        posted = true;
        for (const char c : typed) Post(Qt::Key_A + (c - 'a'), QString(QChar(c)));
    });
    typist.start(10);
    app->host.input.AppendLocal("\x1b%kF/RESOURCES (logo.bin)\r\n/RESOURCESERVER (http://127.0.0.1:" +
                                std::to_string(server.port()) +
                                "/)\r\n/ENTRYBOX (20 20 40 name MAXCHARS 500)\r\n/ENTRYBOX (20 60 40 city)\r\n\x1b%kC");
    app->forms.Life.PollingTimer_Timer();  // builds the form, its file coming meanwhile
    typist.stop();
    ASSERT_TRUE(posted);
    ASSERT_EQ(Focused(), "name");
    // The keys' turn comes (their timer's), then the window's repaint (the
    // heartbeat's, or an expose).
    mv::forms::gui::WaitingKeys& waiting = plexa.Live.Keys();
    waiting.HandOn();
    EXPECT_TRUE(Until([&] { return waiting.Kept() == 0; })) << "the keys wait for a repaint to draw the focus";
    auto* box = static_cast<QLineEdit*>(Box(LiveControl::EntryBox0));
    EXPECT_EQ(box->text().toStdString(), typed);
    app->forms.Life.PaintWindow();
    EXPECT_EQ(box->text().toStdString(), typed);
    Type(Qt::Key_Tab, "\t");
    EXPECT_EQ(link->sent, "NAME:" + typed + "\r");
    EXPECT_EQ(Focused(), "city");
}

// The host's next form has been built and its focus is still to be drawn
// when a key is typed, with no key kept before it. The key waits for the
// focus: the drawing would give the box the object's value and wipe a key
// it held already. It reaches the box once the focus is drawn, and the
// window's repaint leaves it there.
TEST_F(FormsKeysTest, AKeyTypedBeforeTheNextFormsFocusIsDrawnWaitsForIt)
{
    ShowForm("/ENTRYBOX (20 20 40 before)\r\n");
    app->host.input.AppendLocal("\x1b%kF/ENTRYBOX (20 20 40 name)\r\n/ENTRYBOX (20 60 40 city)\r\n\x1b%kC");
    app->forms.Life.PollingTimer_Timer();  // builds the form
    ASSERT_EQ(Focused(), "name");
    ASSERT_TRUE(app->forms.Input.FocusPending());
    mv::forms::gui::WaitingKeys& waiting = plexa.Live.Keys();
    ASSERT_EQ(waiting.Kept(), 0u);
    Type(Qt::Key_X, "x");
    app->forms.Life.PaintWindow();
    EXPECT_TRUE(Until([&] { return waiting.Kept() == 0; }));
    auto* box = static_cast<QLineEdit*>(Box(LiveControl::EntryBox0));
    EXPECT_EQ(box->text().toStdString(), "x") << "the key reached the box before its focus was drawn";
    app->forms.Life.PaintWindow();
    EXPECT_EQ(box->text().toStdString(), "x");
    Type(Qt::Key_Tab, "\t");
    EXPECT_EQ(link->sent, "NAME:x\r");
    EXPECT_EQ(Focused(), "city");
}

// The host closes the window (ESC %k0U ESC %kR) and sends the same form
// again, time and again; its value comes after it. The window system makes
// the reopened window the active one only after the form has been built
// there (as a window manager does, a moment after the window is shown), so
// the box is shown while the window is not yet in front. Every opening,
// and a form that replaces the one in the open window, gives the keyboard to
// the box: End, Z and Tab send the value with the Z.
TEST_F(FormsKeysTest, EveryOpeningOfTheWindowGivesTheKeyboardToTheFocusedBox)
{
    const std::string ESC = "\x1b";
    const std::string form = "/ENTRYBOX (100 100 30 name)\r\n/CHECK (100 200 agree)\r\n";
    auto typeIntoTheBox = [&](const std::string& opening) {
        std::string value = "name:abc";
        app->forms.Commands.ExecuteHostCmd(value);
        QApplication::processEvents();
        link->sent.clear();
        Type(Qt::Key_End);
        Type(Qt::Key_Z, "Z");
        Type(Qt::Key_Tab, "\t");
        EXPECT_TRUE(Until([&] { return !link->sent.empty(); }, 2000)) << opening << ": nothing sent";
        EXPECT_EQ(link->sent, "NAME:abcZ\r") << opening;
        EXPECT_EQ(Focused(), "agree") << opening;
    };
    QWidget terminal;
    terminal.resize(200, 100);
    ShowForm(form);
    typeIntoTheBox("the first opening");
    for (int opening = 2; opening <= 4; ++opening) {
        // The host takes the form down: the window goes and the terminal
        // reads the link.
        mv::RawComm(app->comm).NetInBuf += ESC + "%k0U" + ESC + "%kR";
        ASSERT_TRUE(Until([&] {
            app->forms.Life.PollingTimer_Timer();
            return !plexa.isVisible();
        }));
        // The terminal window takes over the keyboard.
        terminal.show();
        terminal.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&terminal));
        // The same form again: built on the window's first tick, before the
        // window system has made the window active.
        app->host.ShowFormsWindow();
        app->forms.Life.PollingTimer_Timer();
        terminal.hide();
        ASSERT_FALSE(plexa.isActiveWindow());
        ASSERT_TRUE(Box(LiveControl::EntryBox0)->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&plexa));
        QApplication::processEvents();
        typeIntoTheBox("opening " + std::to_string(opening));
    }
    // A form that replaces the one in the open window.
    app->host.input.AppendLocal(ESC + "%kF" + form + ESC + "%kC");
    app->forms.Life.PollingTimer_Timer();
    QApplication::processEvents();
    ASSERT_EQ(Focused(), "name");
    typeIntoTheBox("the replaced form");
}

} // namespace
} // namespace mvtest
