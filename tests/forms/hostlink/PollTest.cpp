// The forms poll: host command lines across polls, escape sequences, the
// download capture with its held-back marker and time limit, ENQ, local
// mode, the host's error box and the one-poll-at-a-time rule.

#include "HostLinkFixture.h"
#include "comm/CommTestAccess.h"

#include "platform/Platform.h"

#include <vector>

namespace hostlinktest {
namespace {

class PollTest : public HostLinkTest {
protected:
    void SetUp() override
    {
        HostLinkTest::SetUp();
        Form(kObjectsForm);
        ASSERT_GT(Obj("name"), 0);
    }
    std::string NameText() { return forms().Model.CursorAt(1)->Text; }
};

// Host data, one poll per piece, and what it leaves.
TEST_F(PollTest, HostLinesAndSequencesAcrossPolls)
{
    struct Case {
        const char* what;
        std::vector<std::string> polls;
        std::string name;      // the entry box's text afterwards
        std::string waiting;   // left in ReceiveBuffer
        std::string pending;   // PendingHostLine
        int escState;
        bool escInProgress;
        bool appActive;        // HostFormsAppActive
    };
    const std::vector<Case> cases = {
        {"a line in two polls is carried out once, whole", {"name:ab", "cd\rname"}, "abcd", "", "name", 0, false, false},
        {"a line ended by ESC; the ESC starts a sequence", {"name:ab" + ESC + "&dBrest"}, "ab", "", "rest", 0, false, false},
        {"a CR with nothing pending does nothing", {"\r"}, "", "", "", 0, false, false},
        {"control characters are taken out of a line", {"na\x01me:x\x07y\x7f\r"}, "xy\x7f", "", "", 0, false, false},
        {"a lone ESC at the end waits for one more character", {"name:q\r" + ESC}, "q", "", "", 1, true, false},
        {"... which the next poll brings", {"name:q\r" + ESC, "%k1Uname:z\r"}, "z", "", "", 0, false, true},
        {"a two-character sequence gives the rest back", {ESC + "Aname:w\r"}, "w", "", "", 0, false, false},
        {"a sequence split over three polls", {ESC, "%k", "1U"}, "", "", "", 0, false, true},
        {"the sequence waits for its terminator", {ESC + "&d"}, "", "", "", 0, true, false},
        {"ESC %kU and ESC %k0U clear, ESC %k2U changes nothing",
         {ESC + "%k1U", ESC + "%k2U"}, "", "", "", 0, false, true},
        {"... ESC %kU", {ESC + "%k1U" + ESC + "%kU"}, "", "", "", 0, false, false},
        {"lower-case letters run on to the terminator", {ESC + "%k1u0U" + "name:v\r"}, "v", "", "", 0, false, false},
        {"ESC &, *, ) sequences go without effect",
         {ESC + "&dB" + ESC + "*s1^" + ESC + ")Bname:u\r"}, "u", "", "", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form(kObjectsForm);
        fl().StartAfresh();
        app->host.download.SetHostFormsAppActive(false);
        std::string name_before = NameText();
        for (const std::string& p : c.polls) Receive(p);
        EXPECT_EQ(NameText(), c.name);
        EXPECT_EQ(Waiting(), c.waiting);
        EXPECT_EQ(fl().PendingHostLine(), c.pending);
        EXPECT_EQ(fl().EscState(), c.escState);
        EXPECT_EQ(fl().EscInProgress(), c.escInProgress);
        EXPECT_EQ(app->host.download.HostFormsAppActive(), c.appActive);
        // Clean state for the next case.
        fl().StartAfresh();
        app->host.input.Discard();
    }
}

TEST_F(PollTest, TheFirstPieceOfASplitLineChangesNothing)
{
    Receive("name:ab");
    EXPECT_EQ(NameText(), "");
    Receive("cd\r");
    EXPECT_EQ(NameText(), "abcd");
}

// What a window left half read (the prompt of a shell whose application
// ended without a line end, the start of a sequence when the link went) is
// gone when the next window loads: its form's first line is read whole.
TEST_F(PollTest, ANewWindowReadsItsFirstLineWhole)
{
    const struct Case {
        const char* what;
        std::string left;
    } cases[] = {
        {"a shell's prompt", "# "},
        {"a sequence without its terminator", ESC + "&d"},
        {"a lone ESC", ESC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.left);
        forms().Life.Form_Load();
        Form(kObjectsForm);
        Receive("name:Ann\r");
        EXPECT_EQ(NameText(), "Ann");
        EXPECT_EQ(fl().PendingHostLine(), "");
    }
}

TEST_F(PollTest, Roman8HostLinesAreConverted)
{
    app->settings.SetHostCharacterSet("Roman8");
    Receive("name:\xc5\r");  // Roman-8 e acute
    EXPECT_EQ(NameText(), "\xe9");
}

TEST_F(PollTest, SequencesThatEndTheWindowEndThePoll)
{
    app->host.download.SetHostFormsAppActive(true);
    Receive(ESC + "%kEname:x\r");
    EXPECT_TRUE(forms().PlexaExitRequest());
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    // ESC %kE goes back in front of the unhandled rest, for the terminal.
    EXPECT_EQ(Waiting(), ESC + "%kEname:x\r");
    EXPECT_EQ(NameText(), "");

    forms().ForgetExitRequest();
    app->host.input.Discard();
    Receive(ESC + "%kRname:y\r");
    EXPECT_TRUE(forms().PlexaExitRequest());
    EXPECT_EQ(Waiting(), "name:y\r");
    EXPECT_EQ(NameText(), "");
}

TEST_F(PollTest, AnOverlongSequenceIsDropped)
{
    // No terminator in sight: the sequence is given up past the longest one
    // the terminal collects, and later text is host data again.
    Receive(ESC + "&" + std::string(3000, 'a'));
    EXPECT_FALSE(fl().EscInProgress());
    EXPECT_TRUE(fl().EscBuffer().empty());
    Receive("name:k\r");
    EXPECT_EQ(NameText(), "k");
}

TEST_F(PollTest, RoutineLinesOfTheEscapeProcessor)
{
    // With routine lines on, the escape processor and the terminator search
    // it calls write their enter and exit lines, nested.
    mv::forms::FormsDebugLog& log = forms().DebugLog;
    ASSERT_TRUE(log.RestartFile());
    log.SetDebugActive(true);
    log.SetDebugRoutines(true);
    log.SetDebugToFile(true);
    Receive(ESC + "%kQ");  // a forms sequence with no effect
    log.CloseFile();
    const std::string text = mvtest::ReadFileBytes(log.LogPath());
    const std::vector<std::string> order = {"Enter : EscProcessor", "  Enter : FindEndEscSequence",
                                            "  Exit  : FindEndEscSequence", "Exit  : EscProcessor"};
    std::size_t at = 0;
    for (const std::string& word : order) {
        at = text.find(word, at);
        ASSERT_NE(at, std::string::npos) << word << " in\n" << text;
        at += word.size();
    }
}

TEST_F(PollTest, TheLogHoldsTheLengthsOfHostLinesAndRecordsNotTheirText)
{
    mv::forms::FormsDebugLog& log = forms().DebugLog;
    ASSERT_TRUE(log.RestartFile());
    log.SetDebugActive(true);
    log.SetDebugRoutines(true);
    log.SetDebugToFile(true);
    Receive("name:HostSentSecret77\r");
    ASSERT_EQ(NameText(), "HostSentSecret77");
    forms().Model.CursorAt(1)->Text = "TypedSecret42";
    forms().XmitOneValue(Obj("name"), 0, 0, 0);
    forms().XmitFunctionKey("KeySecret9");
    log.CloseFile();
    const std::string text = mvtest::ReadFileBytes(log.LogPath());
    for (const char* secret : {"HostSentSecret77", "TypedSecret42", "KeySecret9"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    EXPECT_NE(text.find("Status: Len(HostCommandLine) = 21"), std::string::npos) << text;
    EXPECT_NE(text.find("Status: Len(BlockBuffer) = 19"), std::string::npos) << text;  // NAME:TypedSecret42 CR
    EXPECT_NE(text.find("Status: Len(BlockBuffer) = 22"), std::string::npos) << text;  // KEYSECRET9:KeySecret9 CR
}

TEST_F(PollTest, AnEndlessLineIsCapped)
{
    const std::string chunk(256 * 1024, 'x');
    for (int i = 0; i < 6; ++i) Receive(chunk);
    EXPECT_EQ(fl().PendingHostLine().size(), mv::FormsLink::MaxHostLine);
    Receive("\r");
    EXPECT_TRUE(fl().PendingHostLine().empty());
}

TEST_F(PollTest, LocalModeDiscardsWhatArrives)
{
    app->comm.SetRemoteMode(false);
    Receive("name:x\r");
    EXPECT_EQ(NameText(), "");
    EXPECT_TRUE(app->comm.NetInBuf().empty());
    EXPECT_EQ(Waiting(), "");
}

TEST_F(PollTest, EnqIsAnsweredOncePerEnq)
{
    mv::RawComm(app->comm).connection.RespondToEnqFlag = true;
    Receive("\x05name:a\x05\r");
    EXPECT_EQ(Sent(), "\x06\x06");
    EXPECT_EQ(NameText(), "a");
    mv::RawComm(app->comm).connection.RespondToEnqFlag = false;
    Receive("\x05");
    EXPECT_EQ(Sent(), "");
}

TEST_F(PollTest, TheHostsErrorBoxHoldsThePoll)
{
    app->platform.Headless().holdPlainMessages = true;
    Receive("ONERROR:Bad value\rname:x\r");
    ASSERT_TRUE(app->platform.Headless().PlainMessageUp());
    EXPECT_EQ(app->platform.Headless().plainMessages.back(), "Forms Mode Error: Bad value");
    EXPECT_EQ(NameText(), "");
    Receive("");
    EXPECT_EQ(NameText(), "");
    app->platform.Headless().ClosePlainMessage();
    Receive("");
    EXPECT_EQ(NameText(), "x");
}

TEST_F(PollTest, TheDesktopInstalledLaterIsTheOneUsed)
{
    mv::RecordingDesktop later;
    app->platform.SetDesktop(&later);
    Receive("ONERROR:late\r");
    ASSERT_EQ(later.plainMessages.size(), 1u);
    EXPECT_EQ(later.plainMessages[0], "Forms Mode Error: late");
    EXPECT_TRUE(app->platform.Headless().plainMessages.empty());
    app->platform.SetDesktop(nullptr);
}

// ---- The download capture ----------------------------------------------------------

TEST_F(PollTest, ADownloadIsWrittenAndInterpreted)
{
    const std::string form = "/ENTRYBOX (10 10 12 first)\r\n/CHECK (10 40 agree)\r\n";
    Receive(ESC + "%k1U" + ESC + "%kF" + form + ESC + "%kC" + "first:hello\r");
    EXPECT_FALSE(app->host.download.Active());
    EXPECT_EQ(FormFile(), form);
    EXPECT_EQ(mvtest::ReadFileBytes(app->host.download.PXTempFileName()), form);
    EXPECT_GT(Obj("first"), 0);
    EXPECT_EQ(Obj("name"), 0);  // the old form's objects are gone
    EXPECT_EQ(forms().Model.CursorAt(1)->Text, "hello");
    EXPECT_TRUE(app->host.download.HostFormsAppActive());
    EXPECT_FALSE(forms().ReloadButtonVisible());
}

TEST_F(PollTest, DownloadCaptureCases)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, std::string>> polls;  // seconds passed before, bytes
        bool active;
        std::string form;     // the form file afterwards ("-": deleted)
        std::string waiting;
        std::string pending;
    };
    const std::vector<Case> cases = {
        {"another ESC is dropped, the text written on", {{0, ESC + "%kF/A" + ESC + "&dB/B"}}, true, "/A&dB/B", "", ""},
        {"a lone ESC at the end returns the poll at once", {{0, ESC + "%kF/A" + ESC}}, true, "/A", ESC, ""},
        {"a partial end marker is held back", {{0, ESC + "%kF/A\r\n" + ESC + "%k"}}, true, "/A\r\n", ESC + "%k", ""},
        {"... and completed by the next poll", {{0, ESC + "%kF/A\r\n" + ESC + "%k"}, {1, "C\r\nrest"}}, false,
         "/A\r\n", "", "\nrest"},
        {"the limit counts from the last data", {{0, ESC + "%kF/A"}, {4, "/B"}, {4, "/C"}}, true, "/A/B/C", "", ""},
        {"5 s without data abandon it; the text is host data",
         {{0, ESC + "%kF/A"}, {5, "hello"}}, false, "-", "", "hello"},
        {"a held-back marker is given up with the download",
         {{0, ESC + "%kF/A" + ESC + "%"}, {5, "kX"}}, false, "-", "", ""},
        {"ESC %k2F starts none", {{0, ESC + "%k2F/A"}}, false, "-", "", "/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [seconds, bytes] : c.polls) {
            now += seconds;
            Receive(bytes);
        }
        EXPECT_EQ(app->host.download.Active(), c.active);
        // What a running download wrote becomes the form when it stops.
        if (c.active) app->host.download.Stop();
        if (c.form == "-") EXPECT_FALSE(FormFileExists());
        else EXPECT_EQ(FormFile(), c.form);
        EXPECT_EQ(Waiting(), c.waiting);
        EXPECT_EQ(fl().PendingHostLine(), c.pending);
        // The escape state never spans a download.
        if (c.active) {
            EXPECT_FALSE(fl().EscInProgress());
        }
        app->host.download.Abandon();
        app->host.input.Discard();
        fl().StartAfresh();
    }
}

TEST_F(PollTest, EnqInADownloadIsAnsweredNotWritten)
{
    mv::RawComm(app->comm).connection.RespondToEnqFlag = true;
    Receive(ESC + "%kF/A\x05/B");
    EXPECT_EQ(Sent(), "\x06");
    app->host.download.Stop();
    EXPECT_EQ(FormFile(), "/A/B");
}

TEST_F(PollTest, CachedFormShownAgainWithoutAnInterpretation)
{
    Receive(ESC + "%kF/ENTRYBOX (10 10 12 first)\r\n" + ESC + "%kC");
    const int shows = forms().PlexaShowCount();
    forms().Model.CursorAt(1)->Text = "kept";
    Receive(ESC + "%kX");
    EXPECT_EQ(forms().PlexaShowCount(), shows + 1);
    EXPECT_EQ(forms().Model.CursorAt(1)->Text, "kept");
    EXPECT_FALSE(app->host.download.ShowRequested());
    // A host application still runs the form: its replies go out.
    EXPECT_FALSE(forms().ReloadButtonVisible());

    // Without a cached form it only ends a download.
    std::filesystem::remove(FormFilePath());
    Receive(ESC + "%kF/A");
    ASSERT_TRUE(app->host.download.Active());
    app->host.download.Stop();
    std::filesystem::remove(FormFilePath());
    Receive(ESC + "%kX");
    EXPECT_EQ(forms().PlexaShowCount(), shows + 1);
}

// The close box after the improper-exit warning of one form: the host then
// loads another form (a download, or the cached form shown again). A close
// on it soon after is that form's own first close: its warning, not the
// hard-reset question that the earlier form's warning led to.
TEST_F(PollTest, ANewFormsFirstCloseGivesItsOwnWarning)
{
    mv::RecordingDesktop& desktop = app->platform.Headless();
    const std::string loads[] = {
        ESC + "%kF/ENTRYBOX (10 10 12 second)\r\n" + ESC + "%kC",
        ESC + "%kX",
    };
    Receive(ESC + "%k1U" + ESC + "%kF/ENTRYBOX (10 10 12 first)\r\n" + ESC + "%kC");
    ASSERT_TRUE(app->host.download.HostFormsAppActive());
    for (const std::string& load : loads) {
        SCOPED_TRACE(load.substr(1));
        const std::size_t warnings = desktop.plainMessages.size(), questions = desktop.questions.size();
        EXPECT_FALSE(forms().Life.CloseBox());  // the warning, confirmed at once
        ASSERT_EQ(desktop.plainMessages.size(), warnings + 1);
        now += 2;
        Receive(load);
        ASSERT_TRUE(app->host.download.HostFormsAppActive());
        now += 2;
        EXPECT_FALSE(forms().Life.CloseBox());
        EXPECT_EQ(desktop.questions.size(), questions) << "the hard reset offered for an earlier form";
        ASSERT_EQ(desktop.plainMessages.size(), warnings + 2);
        EXPECT_EQ(desktop.plainMessages.back().rfind("Improper Exit Warning: ", 0), 0u);
        // That warning of its own leads to the question.
        now += 2;
        EXPECT_FALSE(forms().Life.CloseBox());
        EXPECT_EQ(desktop.questions.size(), questions + 1);
        now += mv::WindowLife::HardResetOfferSeconds + 1;
    }
}

} // namespace
} // namespace hostlinktest
