// Which of the session's windows shows, and what becomes of the boxes over
// them, at the switches between the windows: a form that comes while a box
// is up over the terminal window waits for its answer, and the host's
// hand-back takes the forms window's own warning with the window.

#include "comm/CommTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mvtest {
namespace {

const std::string ESC = "\x1b";

std::string SampleForm()
{
    return ReadFileBytes(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt");
}

class SessionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->shell.Form_Load();
        link = GoOnlineOverRecordingLink(*app);
    }
    void Deliver(const std::string& bytes)
    {
        mv::RawComm(app->comm).NetInBuf += bytes;
        app->host.ApplyBackPressure();
    }
    // The heartbeat's ticks for a while (the terminal reads on them).
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            app->host.CurBlinkTimer_Timer();
            QTest::qWait(2);
        }
    }
    // The heartbeats run until the form is up with value in its first box.
    bool FormTakes(const std::string& value)
    {
        return QTest::qWaitFor(
            [&] {
                app->host.CurBlinkTimer_Timer();
                if (app->forms.PlexaWindowActive()) life.PollingTimer_Timer();
                const mv::forms::CursorRecord* box = app->forms.Model.CursorAt(1);
                return box && box->Text == value;
            },
            10000);
    }
    bool InTerminalMemory(const std::string& text)
    {
        const mv::DisplayMemory& mem = app->mem;
        for (int r = 0; r <= mem.LastRow(); ++r)
            if (mem.TextBuf1()[static_cast<std::size_t>(r)].find(text) != std::string::npos) return true;
        return false;
    }

    TestApp app;
    mv::WindowLife& life = app->forms.Life;
    mv::RecordingTerminalWindow& term = app->shell.HeadlessWindow;
    mv::RecordingTransport* link = nullptr;
};

// A dialog of the terminal window is up (its own loop runs) when the host
// sends a form and a value after it: the terminal stays, its dialog with it,
// and the value is not read as terminal text. Once the dialog is answered
// the form opens and the value reaches its box.
TEST_F(SessionWindowsTest, AFormThatComesUnderATerminalDialogOpensOnceTheDialogIsAnswered)
{
    life.Headless().screenWidth = 1280;
    life.Headless().screenHeight = 1024;
    bool formsUp = true, terminalShown = false, terminalEnabled = false, valueAsText = true;
    ASSERT_TRUE(app->platform.RunModal("the dialog \"Define Function Keys\"", [&] {
        Deliver(ESC + "%k1U" + ESC + "%kF" + SampleForm() + ESC + "%kC" + "customer:typed under the box\r");
        Ticks(40);
        formsUp = app->forms.PlexaWindowActive() || life.Headless().visible;
        terminalShown = term.visible;
        terminalEnabled = term.enabled;
        valueAsText = InTerminalMemory("typed under the box");
    }));
    EXPECT_FALSE(formsUp) << "the forms window opened under the dialog";
    EXPECT_TRUE(terminalShown);
    EXPECT_TRUE(terminalEnabled);
    EXPECT_FALSE(valueAsText);
    EXPECT_TRUE(app->host.download.ShowRequested());

    ASSERT_TRUE(FormTakes("typed under the box"))
        << "window " << app->forms.PlexaWindowActive() << ", waiting " << app->host.input.size() << " bytes";
    EXPECT_TRUE(life.Headless().visible);
    EXPECT_FALSE(term.visible);
    EXPECT_FALSE(InTerminalMemory("typed under the box"));
}

// The host's close while its application runs gives the warning over the
// form; the host then ends the application and takes the form down:
// the warning goes with the window. The main window's own warning (its exit
// refused) is the terminal's and stays.
TEST_F(SessionWindowsTest, TheHandBackTakesTheFormsWarningWithTheWindow)
{
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;
    Deliver(ESC + "%k1U" + ESC + "%kF" + SampleForm() + ESC + "%kC");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            app->host.CurBlinkTimer_Timer();
            if (app->forms.PlexaWindowActive()) life.PollingTimer_Timer();
            return app->forms.Model.ObjectCount() > 0;
        },
        10000));
    ASSERT_TRUE(app->host.download.HostFormsAppActive());
    // The host asks for the window's close while its application runs.
    Deliver(ESC + "%kR");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            life.PollingTimer_Timer();
            return app->shell.ImproperExitWarningUp();
        },
        5000));
    ASSERT_TRUE(desktop.FormMessageUp());

    Deliver(ESC + "%k0U" + ESC + "%kR");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            life.PollingTimer_Timer();
            app->host.CurBlinkTimer_Timer();
            return !app->forms.PlexaWindowActive();
        },
        10000));
    EXPECT_TRUE(term.visible);
    EXPECT_FALSE(desktop.PlainMessageUp()) << "the warning outlived its window";
    EXPECT_FALSE(app->shell.ImproperExitWarningUp());

    // The terminal's own refusal, and a hand-back after it, leaves its box.
    app->host.download.SetHostFormsAppActive(true);
    int cancel = 0;
    app->shell.Form_Unload(cancel);
    ASSERT_NE(cancel, 0);
    ASSERT_TRUE(desktop.PlainMessageUp());
    app->shell.Session().FormsHandedBack();
    EXPECT_TRUE(desktop.PlainMessageUp());
    desktop.ClosePlainMessage();
    app->host.download.SetHostFormsAppActive(false);
}

// The main window's own warning (its exit refused while the host's forms
// application runs) is up, without a loop of its own, when the host sends
// a form and a value after it: as under a dialog, the terminal stays with
// its box, and the form opens with the value once the box is answered.
TEST_F(SessionWindowsTest, AFormThatComesUnderTheMainWindowsWarningOpensOnceItIsAnswered)
{
    life.Headless().screenWidth = 1280;
    life.Headless().screenHeight = 1024;
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;
    app->host.download.SetHostFormsAppActive(true);
    int cancel = 0;
    app->shell.Form_Unload(cancel);
    ASSERT_NE(cancel, 0);
    ASSERT_TRUE(app->shell.ImproperExitWarningUp());
    ASSERT_TRUE(desktop.PlainMessageUp());

    Deliver(ESC + "%k1U" + ESC + "%kF" + SampleForm() + ESC + "%kC" + "customer:typed under the box\r");
    Ticks(40);
    EXPECT_FALSE(app->forms.PlexaWindowActive() || life.Headless().visible) << "the forms window hid the box";
    EXPECT_TRUE(term.visible);
    EXPECT_TRUE(term.enabled);
    EXPECT_TRUE(desktop.PlainMessageUp());
    EXPECT_FALSE(InTerminalMemory("typed under the box"));

    desktop.ClosePlainMessage();
    EXPECT_FALSE(app->shell.ImproperExitWarningUp());
    ASSERT_TRUE(FormTakes("typed under the box"));
    EXPECT_TRUE(life.Headless().visible);
    EXPECT_FALSE(term.visible);
    EXPECT_FALSE(InTerminalMemory("typed under the box"));
}

} // namespace
} // namespace mvtest
