// The host's next form may wait in the link while the user works on the
// form that is up. A click or key is carried out on the form it was made
// on: drawing lets no events run, so the window's tick reads the next form
// only once the handler has drawn; and where a handler does let events run
// (a button is shown pressed for a tenth of a second), the next form that
// came meanwhile is left alone.

#include "support/TestApp.h"

#include "comm/CommTestAccess.h"
#include "comm/Transport.h"
#include "forms/FormsModel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

class FormReplacedTest : public ::testing::Test {
protected:
    // The window shown with the form `text` built on its first tick, online
    // over a recording link, its timer polling. With `heartbeat` the program
    // runs as it does with its main window: display memory is made, the
    // terminal shows the forms window, and the link's timer ticks the
    // terminal's heartbeat, which keeps the forms window's marks current.
    void Start(const std::string& text, bool heartbeat = false)
    {
        if (heartbeat) app->shell.Form_Load();
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, text);
        link = GoOnlineOverRecordingLink(*app);
        life.Headless().screenWidth = 1280;
        life.Headless().screenHeight = 1024;
        if (heartbeat) {
            app->host.ShowFormsWindow();
            app->host.reading.TickTerminal(true);
        } else {
            app->forms.PlexaShow();
        }
        life.PollingTimer_Timer();
        ASSERT_TRUE(life.PlexaInitialized());
        ASSERT_TRUE(app->host.reading.FormsReads());
        ASSERT_TRUE(app->host.reading.Timer().isActive());
    }
    // The host sends its next form; the window's next tick is due by the
    // time this returns (no events have run meanwhile).
    void NextFormWaiting(const std::string& form)
    {
        mv::RawComm(app->comm).NetInBuf += ESC + "%k1U" + ESC + "%kF" + form + ESC + "%kC";
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * app->host.reading.Timer().interval() + 10));
    }
    // Check boxes down the left, enough that the object arrays grow past
    // what the first form needed.
    static std::string ManyChecks(int n)
    {
        std::string s = "/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n";
        for (int i = 0; i < n; ++i)
            s += "/CHECK (" + std::to_string(200 + 20 * (i % 20)) + " " + std::to_string(10 + 20 * (i / 20)) +
                 " c" + std::to_string(i) + ")\r\n";
        return s;
    }
    int ObjectNamed(const std::string& name)
    {
        mv::forms::FormsModel& m = app->forms.Model;
        for (int i = 1; i <= m.ObjectCount(); ++i) {
            std::string n;
            if (m.EntryName(i, n) && n == name) return i;
        }
        return 0;
    }

    TestApp app;
    mv::WindowLife& life = app->forms.Life;
    mv::RecordingTransport* link = nullptr;
};

TEST_F(FormReplacedTest, ACheckBoxClickIsDrawnOnItsOwnFormBeforeTheNextFormIsRead)
{
    Start("/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/CHECK (10 10 agree)\r\n");
    mv::forms::FormsModel& m = app->forms.Model;
    ASSERT_EQ(m.ObjTypeCount()[mv::forms::kCheck], 1);
    NextFormWaiting(ManyChecks(64));
    mv::forms::FormsInput& in = app->forms.Input;
    in.PlexaWindow_MouseMove(0, 0, 15, 15);
    in.PlexaWindow_MouseDown(1, 0, 15, 15);
    in.PlexaWindow_MouseUp(1, 0, 15, 15);
    // The click's form is still up, its box checked and drawn so.
    ASSERT_EQ(m.ObjTypeCount()[mv::forms::kCheck], 1) << "the next form was read inside the click's drawing";
    EXPECT_EQ(m.CheckAt(1)->Value, mv::forms::kTrue);
    const QImage& data = app->forms.Script.Layers().data.image;
    EXPECT_EQ(data.pixel(16, 16) & 0xFFFFFF, 0u) << "the mark";
    EXPECT_EQ(data.pixel(12, 12) & 0xFFFFFF, 0xFFFFFFu) << "the box's white inside";
    // The next form comes with the next tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.ObjTypeCount()[mv::forms::kCheck] == 64; }, 5000));
}

// The press lands on the old form's check box; the window's tick reads the
// host's next form, whose own check box lies at the same place, before the
// release comes. The click was not made on that form: its box stays clear,
// nothing is sent for it, and the next click on it acts as usual.
TEST_F(FormReplacedTest, AClickPressedOnTheOldFormAndReleasedOnTheNextDoesNothingToIt)
{
    Start("/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/CHECK (10 10 old)\r\n");
    mv::forms::FormsModel& m = app->forms.Model;
    mv::forms::FormsInput& in = app->forms.Input;
    // What the host gets: sent, or waiting for its DC1.
    const auto toHost = [&] { return link->sent + app->host.Replies.BlockBuffer(); };
    NextFormWaiting("/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/CHECK (10 10 new)\r\n");
    in.PlexaWindow_MouseMove(0, 0, 15, 15);
    in.PlexaWindow_MouseDown(1, 0, 15, 15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ObjectNamed("new") > 0 && !app->forms.Script.Running(); }, 5000));
    in.PlexaWindow_MouseUp(1, 0, 15, 15);
    ASSERT_NE(m.CheckAt(1), nullptr);
    EXPECT_EQ(m.CheckAt(1)->Value, mv::forms::kFalse);
    EXPECT_EQ(toHost().find("NEW:"), std::string::npos) << toHost();

    in.PlexaWindow_MouseDown(1, 0, 15, 15);
    in.PlexaWindow_MouseUp(1, 0, 15, 15);
    EXPECT_EQ(m.CheckAt(1)->Value, mv::forms::kTrue);
    EXPECT_NE(toHost().find("NEW:True"), std::string::npos) << toHost();
}

TEST_F(FormReplacedTest, AButtonHeldPressedWhileTheNextFormComesLeavesThatFormAlone)
{
    // The pressed button is the form's second; the next form is taller than
    // the window, and its own second button lies far down. The heartbeat
    // draws the next form's focus while the button is held: drawing the old
    // form's button index then would scroll the next form to its bottom and
    // leave it there.
    Start("/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/BUTTON (10 10 90 40 one)\r\n/BUTTON (10 60 90 90 two)\r\n",
          true);
    ASSERT_TRUE(app->shell.HeartbeatEnabled());
    mv::forms::FormsModel& m = app->forms.Model;
    mv::forms::RedrawEngine& redraw = app->forms.Redraw;
    m.SetCurFocusObj(ObjectNamed("two"));
    ASSERT_GT(m.CurFocusObj(), 0);
    redraw.DisplayCursor();
    NextFormWaiting("/BACKGROUND (WIDTH 800 HEIGHT 4000)\r\n/ENTRYBOX (10 10 20 name)\r\n"
                    "/BUTTON (10 3000 90 3030 ok)\r\n/BUTTON (10 3800 90 3830 cancel)\r\n");
    EXPECT_TRUE(app->forms.Input.PlexaWindow_KeyDown(Qt::Key_Return, 0));
    // The host's next form came while the button was shown pressed.
    ASSERT_GT(ObjectNamed("cancel"), 0);
    ASSERT_EQ(ObjectNamed("two"), 0);
    ASSERT_EQ(m.OldFocusObj(), m.CurFocusObj()) << "the heartbeat drew the next form's focus while the button was held";
    // The next form shows its top, where its first field has the focus.
    EXPECT_EQ(redraw.View.Yoffset, 0) << "scrolled to the old button's index in the next form";
    EXPECT_EQ(m.CurFocusObj(), ObjectNamed("name"));
    EXPECT_FALSE(redraw.ShowButtonDown());
    EXPECT_EQ(m.ButtonIndex(), 0);
}

} // namespace
} // namespace mvtest
