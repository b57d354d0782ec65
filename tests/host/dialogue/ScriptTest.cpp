// The command-line script against a recording fake host: it connects, waits
// for the prompt, answers and ends; its waits are states of the event loop.

#include "DialogueFixture.h"
#include "shell/ShellTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <vector>

namespace mvtest {
namespace {

class ScriptTest : public DialogueTest {
protected:
    // The main window shown through the start-up window's twin.
    int& shown = app->shell.HeadlessStartUpWindow.terminalShown;

    void SetUp() override
    {
        DialogueTest::SetUp();
        app->comm.AttachLink(nullptr);  // the script connects
        app->comm.SetLinkOpener([this] {
            auto link = std::make_unique<mv::RecordingTransport>();
            host = link.get();
            return link;
        });

    }

    // The command-line intake of start-up: the work copy, the first command,
    // the connection it names.
    void StartScript(const std::string& text)
    {
        mv::Shell& shell = app->shell;
        shell.Files().MakeProgramFolders();
        shell.ScriptFileName = app.home() + "/session.mvt";
        WriteFileBytes(shell.ScriptFileName, text);
        std::string failedFile;
        app->host.PrepareScriptFile(failedFile);
        ASSERT_EQ(shell.Files().OpenFileNumber(mv::Shell::ScriptFileNumber, WorkFile(), mv::FileMode::Input), 0);
        shell.ScriptConnectCmd = app->host.ReadScriptCommand(shell.ScriptConnectAddr);
        ASSERT_EQ(shell.ScriptConnectCmd, "ADDR");
        shell.PictureInterval.setInterval(60000);
        mv::RawShell(shell).ScriptActive = true;
        app->comm.Connect_Click();
        ASSERT_NE(host, nullptr);
    }

    std::string WorkFile() { return app->shell.Files().ProgramPath("temp/mvscript.txt"); }

    // Heartbeat ticks (each runs the receive poll) until the condition holds
    // or the time is up.
    bool TickUntil(const std::function<bool()>& done, int ms = 5000)
    {
        for (int waited = 0; waited <= ms; waited += 5) {
            app->host.PollingCommBuffer();
            if (done())
                return true;
            QTest::qWait(5);
        }
        return done();
    }
};

TEST_F(ScriptTest, ConnectsWaitsForThePromptAnswersAndEnds)
{
    StartScript("ADDR host.example:2000\r\n"
                "dbug on\r\n"
                "WAIT login:\r\n"
                "XMIT user\\0651\r\n"
                "IDLE 0.2\r\n"
                "LOCL \\027&a0Cmark\r\n"
                "WAIT Password\r\n"
                "XMIT secret\r\n"
                "HEAD Payroll\r\n"
                "EXIT done\r\n");
    EXPECT_EQ(app->shell.ScriptConnectAddr, "host.example:2000");

    TickUntil([] { return false; }, 50);
    EXPECT_EQ(Sent(), "");  // waiting for the prompt
    EXPECT_TRUE(app->shell.SplashVisible());

    app->comm.ReceiveFromLink("Welcome\r\nlogin: ");
    ASSERT_TRUE(TickUntil([&] { return host->sent == "userA1\r"; }));
    // The answer went out only after the prompt had been shown.
    EXPECT_EQ(app->mem.TextBuf1()[app->mem.CurMemRow()], "login: ");

    const double idleStart = app->platform.MonotonicSeconds();
    ASSERT_TRUE(TickUntil([&] { return app->mem.TextBuf1()[app->mem.CurMemRow()].find("mark") == 0; }));
    EXPECT_GE(app->platform.MonotonicSeconds() - idleStart, 0.3);  // IDLE 0.2, then LOCL's 0.1

    Sent();
    app->comm.ReceiveFromLink("Password: ");
    ASSERT_TRUE(TickUntil([&] { return !app->shell.ScriptActive(); }));
    EXPECT_EQ(Sent(), "secret\r");
    EXPECT_EQ(app->shell.TerminalCaption(), "Payroll  | Morvex");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(WorkFile()));
    EXPECT_FALSE(app->shell.Files().FileNumberOpen(mv::Shell::ScriptFileNumber));

    // The trace holds what was typed at the host: readable by its owner only.
    namespace fs = std::filesystem;
    const auto perms = fs::status(app->output.TraceFilePath()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    const std::string trace = ReadFileBytes(app->output.TraceFilePath());
    EXPECT_NE(trace.find("Script WAIT:"), std::string::npos);
    EXPECT_NE(trace.find("\"login:\" found at position 10."), std::string::npos);
    EXPECT_NE(trace.find("Script EXIT:"), std::string::npos);
}

TEST_F(ScriptTest, WorkCopyResolvesEscapesAndSplitsAtControlCharacters)
{
    StartScript("ADDR h 23\r\n"
                "\r\n"
                "XMIT a\tb\r\n"
                "XMIT x\\013y\\010z\\999!\\12\r\n"
                " LOCL skipped\r\n");
    EXPECT_EQ(ReadFileBytes(WorkFile()), "ADDR h 23\r\nXMIT a\r\nb\r\nXMIT x\ry\nz!\\12\r\n LOCL skipped\r\n");
    std::string argument;
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "XMIT");
    EXPECT_EQ(argument, "a");
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "B");
    EXPECT_EQ(argument, "");
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "XMIT");
    EXPECT_EQ(argument, "x");  // the escaped CR ends the command
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "Y\nZ!\\12");
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "");
    EXPECT_EQ(argument, "LOCL skipped");
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "EXIT");  // the end of the file
    EXPECT_EQ(argument, "");
}

TEST_F(ScriptTest, WaitMatchesOnlyTextWaitingWholeInOnePass)
{
    StartScript("ADDR h:1\r\nWAIT prompt>\r\nXMIT go\r\n");
    app->comm.ReceiveFromLink("prom");
    TickUntil([] { return false; }, 30);
    app->comm.ReceiveFromLink("pt>");
    TickUntil([] { return false; }, 200);
    EXPECT_EQ(Sent(), "");  // the first half was interpreted before the rest came
    EXPECT_TRUE(app->shell.ScriptActive());

    app->comm.ReceiveFromLink("prompt>");
    ASSERT_TRUE(TickUntil([&] { return !app->shell.ScriptActive(); }));  // EOF reads as EXIT
    EXPECT_EQ(Sent(), "go\r");
    EXPECT_EQ(shown, 1);
}

TEST_F(ScriptTest, WaitFindsTextSplitOverReceptionsWhileItWaits)
{
    // With the display paused the text stays waiting while WAIT searches it
    // at every pass; the prompt arrives in pieces after many lines.
    const std::vector<std::vector<std::string>> splits = {
        {"pro", "mpt>"},
        {"p", "r", "o", "m", "p", "t", ">"},
        {"xx\r\nprompt", ">"},
        {"prompt>"},
    };
    for (const auto& pieces : splits) {
        SCOPED_TRACE(pieces.front());
        StartScript("ADDR h:1\r\nWAIT prompt>\r\nXMIT go\r\n");
        TickUntil([] { return false; }, 10);
        mv::RawKeyboard(app->keyboard).DisplayRunning = false;
        std::string lines;
        for (int k = 0; k < 200; ++k)
            lines += "line " + std::to_string(k) + "\r\n";
        app->comm.ReceiveFromLink(lines);
        app->host.PollingCommBuffer();
        for (const std::string& piece : pieces) {
            EXPECT_EQ(app->shell.ScriptCommand, "WAIT");
            app->comm.ReceiveFromLink(piece);
            app->host.PollingCommBuffer();
            app->host.PollingCommBuffer();
        }
        EXPECT_EQ(app->shell.ScriptCommand, "XMIT");  // WAIT found its text
        mv::RawKeyboard(app->keyboard).DisplayRunning = true;
        ASSERT_TRUE(TickUntil([&] { return !app->shell.ScriptActive(); }));
        EXPECT_EQ(Sent(), "go\r");
    }
}

TEST_F(ScriptTest, IdleArgumentsThatDoNotPauseAndExitForTheFormsWindow)
{
    StartScript("ADDR h:1\r\nIDLE 0\r\nIDLE -1\r\nIDLE 1000\r\nIDLE soon\r\nEXIT  plxa \r\n");
    const double start = app->platform.MonotonicSeconds();
    ASSERT_TRUE(TickUntil([&] { return !app->shell.ScriptActive(); }));
    EXPECT_LT(app->platform.MonotonicSeconds() - start, 1.0);
    EXPECT_EQ(shown, 0);  // the forms window shows the terminal later
}

TEST_F(ScriptTest, ATurnOfTheScriptLetsNoEventsRun)
{
    // The commands that need no wait run one after another in one pass of
    // the receive poll; a wait ends the turn, and the event loop runs on.
    StartScript("ADDR h:1\r\nHEAD one\r\nDBUG OFF\r\nIDLE 0\r\nHEAD two\r\nEXIT\r\n");
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    app->host.PollingCommBuffer();
    EXPECT_FALSE(app->shell.ScriptActive());
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(ScriptTest, TraceSwitchTakesOnlyOnAndOffInAnyCase)
{
    // "OFF " with a trailing blank and "ONE" are other arguments: no effect.
    // Each WAIT holds the script until the test has looked.
    StartScript("ADDR h:1\r\nDBUG ONE\r\nWAIT 1\r\nDBUG On\r\nWAIT 2\r\nDBUG OFF \r\nWAIT 3\r\n"
                "DBUG off\r\nWAIT 4\r\n");
    auto& out = app->output;
    auto step = [&](const char* text) {
        app->comm.ReceiveFromLink(text);
        TickUntil([&] { return app->host.input.Waiting().empty(); });
    };
    TickUntil([] { return false; }, 30);
    EXPECT_FALSE(out.TraceMode());
    step("1");
    EXPECT_TRUE(out.TraceMode());
    step("2");
    EXPECT_TRUE(out.TraceMode());
    step("3");
    EXPECT_FALSE(out.TraceMode());
    step("4");
    EXPECT_FALSE(app->shell.ScriptActive());
}

TEST_F(ScriptTest, NothingRunsInLocalMode)
{
    StartScript("ADDR h:1\r\nXMIT hi\r\n");
    app->comm.SetRemoteMode(false);
    TickUntil([] { return false; }, 200);
    EXPECT_TRUE(app->shell.ScriptActive());
    app->comm.SetRemoteMode(true);
    ASSERT_TRUE(TickUntil([&] { return !app->shell.ScriptActive(); }));
    EXPECT_EQ(Sent(), "hi\r");
}

} // namespace
} // namespace mvtest
