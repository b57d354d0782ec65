// What the terminal's core does to the world outside it runs once its
// receive pass has returned, never inside it: the record's end with its
// print job and save dialog, the host's print job, the pause before the
// form file's second open, the forms window's load, a fatal form error,
// the program's end the host asks for and a function key held back for the
// host.
// Each handler below notes where it ran; the text after the item that asked
// for the effect is read only after it.

#include "DialogueFixture.h"
#include "forms/WindowLife.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "output/PrintSurface.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "shell/WindowPorts.h"

#include <filesystem>
#include <vector>

namespace mvtest {
namespace {

class EffectsTest : public DialogueTest {
protected:
    // A desktop whose message boxes note where they were opened.
    struct NotingDesktop : mv::RecordingDesktop {
        std::function<void(const std::string&)> note;
        std::function<void()> beeped;
        void MessageBox(const std::string& title, const std::string& text) override
        {
            mv::RecordingDesktop::MessageBox(title, text);
            if (note) note(title + ": " + text);
        }
        void OpenPlainMessage(const std::string& title, const std::string& text,
                              std::function<void()> closed) override
        {
            if (note) note(title + ": " + text);
            mv::RecordingDesktop::OpenPlainMessage(title, text, std::move(closed));
        }
        void Beep() override
        {
            mv::RecordingDesktop::Beep();
            if (beeped) beeped();
        }
    };

    std::vector<std::string> seen;
    NotingDesktop desktop;

    void SetUp() override
    {
        DialogueTest::SetUp();
        desktop.note = [this](const std::string& text) { Note("message box " + text.substr(0, 23)); };
        desktop.beeped = [this] { Note("bell, row '" + CursorRow() + "'"); };
        app->platform.SetDesktop(&desktop);
    }
    void TearDown() override { app->platform.SetDesktop(nullptr); }

    // Where an effect runs: outside the pass, with events free to run.
    void Note(const std::string& what)
    {
        std::string where = what;
        if (app->host.PassRunning()) where += " inside the pass";
        if (app->platform.EventsBarred()) where += " with events barred";
        seen.push_back(where);
    }
    const std::string& CursorRow() { return app->mem.TextBuf1()[app->mem.CurMemRow()]; }
    // A print job notes where it opened its printer.
    void NotePrintJobs(const std::string& what)
    {
        app->output.HeadlessWindows().openPrinter = [this, what]() -> std::unique_ptr<mv::PrintSurface> {
            Note(what + ", row '" + CursorRow() + "'");
            return std::make_unique<mv::RecordingPrintSurface>(std::make_shared<mv::PrintedDocument>());
        };
    }
    // The record's save dialog notes where it opened and chooses saved.txt
    // in the home folder, whose path it returns.
    std::string NoteSaveDialog()
    {
        const std::string saved = app.home() + "/saved.txt";
        app->output.HeadlessWindows().chooseRecordFile = [this, saved] {
            Note("save dialog, row '" + CursorRow() + "'");
            return saved;
        };
        return saved;
    }
};

// The host's terminator ends the record: the printer capture prints and the
// disk capture is saved after the pass, before the text behind the
// terminator is read.
TEST_F(EffectsTest, RecordModesEndPrintsAndAsksForTheFileAfterThePass)
{
    NotePrintJobs("record's print job");
    const std::string saved = NoteSaveDialog();
    Receive(ESC + "&p4d5d20c4P");
    ASSERT_EQ(app->output.RecordModeState(), 2);
    Receive("AB\r\n\x04" "after");
    EXPECT_EQ(seen, (std::vector<std::string>{"record's print job, row ''", "save dialog, row ''"}));
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(ReadFileBytes(saved), "AB\r\n");
    EXPECT_EQ(Sent(), "S" + CR);
    EXPECT_EQ(CursorRow(), "after");
}

// ESC 0 prints display memory as it stands at the sequence: the job runs
// after the pass, and the text behind the sequence comes after the job.
TEST_F(EffectsTest, HostPrintJobRunsAfterThePassBeforeTheNextText)
{
    NotePrintJobs("print job");
    Receive("before" + ESC + "0" + "after");
    EXPECT_EQ(seen, (std::vector<std::string>{"print job, row 'before'"}));
    EXPECT_EQ(CursorRow(), "beforeafter");
}

// The form file still open from an earlier download: the pause and the
// second open run after the pass, and the form's text goes into the file
// that second open made.
TEST_F(EffectsTest, PauseBeforeTheFormFilesSecondOpenRunsAfterThePass)
{
    const std::string other = app.home() + "/other.txt";
    ASSERT_EQ(app->shell.Files().OpenFileNumber(mv::FormCapture::FormFileNumber, other, mv::FileMode::Output), 0);
    app->platform.SetWait([&](double seconds) {
        Note("pause " + std::to_string(seconds).substr(0, 3));
        app->shell.Files().CloseFileNumber(mv::FormCapture::FormFileNumber);
    });
    Receive(ESC + "%k0F" + "/BACKGROUND (WIDTH 100 HEIGHT 100)\r\n");
    app->platform.SetWait(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"pause 0.1"}));
    EXPECT_TRUE(app->host.download.Active());
    app->host.download.Stop();  // what it wrote becomes the form
    EXPECT_EQ(ReadFileBytes(app->host.download.FormFilePath()), "/BACKGROUND (WIDTH 100 HEIGHT 100)\r\n");
    EXPECT_EQ(ReadFileBytes(other), "");
}

// ESC %kX shows the cached form: the forms window's load (here with its
// large-font warning) runs once the poll's passes have returned.
TEST_F(EffectsTest, FormsWindowsLoadRunsAfterThePass)
{
    std::filesystem::create_directories(std::filesystem::path(app->host.download.FormFilePath()).parent_path());
    std::filesystem::copy_file(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt",
                               app->host.download.FormFilePath(), std::filesystem::copy_options::overwrite_existing);
    app->forms.Life.Headless().dpiY = 120;
    Receive(ESC + "%kX");
    ASSERT_TRUE(app->forms.Life.Loaded());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("message box ", 0), 0u) << seen[0];
    EXPECT_EQ(seen[0].find(" inside the pass"), std::string::npos) << seen[0];
    EXPECT_EQ(seen[0].find(" with events barred"), std::string::npos) << seen[0];
}

// A downloaded form the window cannot serve: the fatal message comes from
// the window's first tick, once the terminal's poll has handed over.
TEST_F(EffectsTest, FatalFormErrorComesAfterThePass)
{
    Receive(ESC + "%k0F/BACKGROUND (WIDTH 9999 HEIGHT 9999)\r\n" + ESC + "%kC");
    ASSERT_TRUE(app->forms.Life.Loaded());
    EXPECT_EQ(seen, std::vector<std::string>{});
    app->forms.Life.PollingTimer_Timer();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "message box Fatal Forms Mode Error:");
}

// ESC %kE ends the program: the main window's unload (the settings saved,
// the shutdown, the wait for an error window) runs once the pass has
// returned, and nothing the host sent after the sequence is read: no text
// is shown and no request answered once the program is ending.
TEST_F(EffectsTest, ProgramsEndRunsAfterThePassAndNothingAfterItIsRead)
{
    struct NotingStartUpWindow : mv::RecordingStartUpWindow {
        using mv::RecordingStartUpWindow::RecordingStartUpWindow;
        std::function<void()> note;
        void UnloadStartUpWindow() override
        {
            note();
            mv::RecordingStartUpWindow::UnloadStartUpWindow();
        }
    } window(*app);
    window.note = [&] { Note("program's shutdown, row '" + CursorRow() + "'"); };
    app->shell.SetStartUpWindow(&window);
    SetStraps(true, true);  // a status request is answered at once
    Receive(ESC + "%k1U" + "before" + ESC + "%kE" + "after" + ESC + "*s^");
    app->shell.SetStartUpWindow(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"program's shutdown, row 'before'"}));
    EXPECT_EQ(window.programEnds, 1);
    EXPECT_TRUE(app->shell.Exiting());
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    EXPECT_EQ(CursorRow(), "before");
    EXPECT_EQ(Sent(), "");
}

// A function key held back for the host runs once the pass has returned, as
// it would have at the point of the text that released it: at the host's DC1
// after the text before it, at a DC2 before the text it came in. The rest of
// the reception is read after the key, and a reply the key leaves waiting
// keeps its place in the handshake.
class HeldKeyEffectsTest : public EffectsTest {
protected:
    // The link notes what the terminal sends, and where.
    struct NotingLink : mv::RecordingTransport {
        std::function<void(std::string_view)> note;
        void Send(std::string_view bytes) override
        {
            mv::RecordingTransport::Send(bytes);
            if (note) note(bytes);
        }
    };

    void SetUp() override
    {
        EffectsTest::SetUp();
        auto link = std::make_unique<NotingLink>();
        link->note = [this](std::string_view bytes) { Note("sent '" + std::string(bytes) + "', row '" + CursorRow() + "'"); };
        host = link.get();
        app->comm.AttachLink(std::move(link));
        app->fkeys.SetUserKeyString(2, "go");
        app->fkeys.SetUserKeyAttr(2, 2);  // Transmit
        app->fkeys.SetKeyPath(mv::FunctionKeys::UserKeySet);
    }
    // f3 waits for the host, the keyboard locked meanwhile.
    void HoldKey()
    {
        mv::RawFunctionKeys(app->fkeys).UserKeyAwaitingHost = true;
        mv::RawFunctionKeys(app->fkeys).PendingFuncKey = 2;
        app->keyboard.SetKeyboardLocked(true);
    }
    // Record mode on (its print job and save dialog noted), the key's text
    // going out at once, and f3 waiting for the host.
    void HoldKeyInARecord()
    {
        NotePrintJobs("record's print job");
        NoteSaveDialog();
        SetStraps(true, true);
        Receive(ESC + "&p3d4d5d20c4P");
        ASSERT_EQ(app->output.RecordModeState(), 2);
        seen.clear();
        HoldKey();
    }
};

TEST_F(HeldKeyEffectsTest, HeldFunctionKeyRunsAfterThePassWhereItsDC1OrDC2Released)
{
    struct Case {
        std::string release;
        std::string rowAtTheKey;
        bool unlocks;  // the DC1 unlocks the keyboard
    };
    for (const Case& c : {Case{DC1, "one", true}, Case{DC2, "", false}}) {
        SCOPED_TRACE(c.release == DC1 ? "DC1" : "DC2");
        seen.clear();
        SetStraps(true, true);  // the key's text goes out at once
        HoldKey();
        Receive(ESC + "H" + ESC + "J" + "one" + c.release + "two" + ESC + "&a2C" + "X");
        EXPECT_EQ(seen, (std::vector<std::string>{"sent 'go" + CR + "', row '" + c.rowAtTheKey + "'"}));
        EXPECT_EQ(Sent(), "go" + CR);
        EXPECT_EQ(CursorRow(), "onXtwo");
        EXPECT_EQ(app->fkeys.PendingFuncKey(), -1);
        // The host counts as answered after the key, as after any text.
        EXPECT_FALSE(app->fkeys.UserKeyAwaitingHost());
        EXPECT_EQ(app->keyboard.KeyboardLocked(), !c.unlocks);
    }

    // Handshaked, with the host busy when its DC1 comes: the key asks with
    // DC2 at the host's next DC1 and its text goes at the DC1 after that.
    SetStraps(true, false);
    app->host.Replies.MarkHostBusy();
    HoldKey();
    Receive(DC1);
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(app->host.Replies.DC1Received());
    Receive(DC1);
    EXPECT_EQ(Sent(), DC2);
    Receive(DC1);
    EXPECT_EQ(Sent(), "go" + CR);
}

// A DC1 inside a record, before its terminator in the same piece of text:
// the key runs before the record's end (its print job and save dialog), as
// the host's text has them. So it finds record mode still on, where a user
// key only rings the bell, and the record's end comes after it.
TEST_F(HeldKeyEffectsTest, KeyReleasedInsideARecordRunsBeforeTheRecordsEnd)
{
    ASSERT_NO_FATAL_FAILURE(HoldKeyInARecord());
    Receive("A" + DC1 + "B\n\x04" + "after");
    EXPECT_EQ(seen, (std::vector<std::string>{"bell, row 'A'", "record's print job, row ''", "save dialog, row ''",
                                              "sent 'S" + CR + "', row ''"}));
    EXPECT_EQ(Sent(), "S" + CR);
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(app->fkeys.PendingFuncKey(), -1);
}

// A DC2 inside a record: the key runs after the pass, and the text its DC2
// came in is inserted after it in a pass of its own, where the record's
// terminator ends the record (another effect). The poll reads on after
// both, to the end of what waits: the items behind the terminator are
// taken one after another, not one and then the poll's end.
TEST_F(HeldKeyEffectsTest, KeyReleasedByADC2InsideARecordLeavesNothingUnread)
{
    ASSERT_NO_FATAL_FAILURE(HoldKeyInARecord());
    Receive("A" + DC2 + "B\n\x04" + ESC + "H" + ESC + "J" + "one" + ESC + "&a0C" + "X");
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(app->host.input.Waiting().str(), "") << "the poll ended with bytes waiting";
    EXPECT_EQ(CursorRow(), "Xne");
}

} // namespace
} // namespace mvtest
