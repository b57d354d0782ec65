// The host link against real peers on loopback: a scripted host on Telnet
// downloads forms whose pictures come from Python's HTTP server, drives the
// form with value lines and receives the records of the user's commits; the
// forms transmit routine's pieces on a serial line (a socat pty pair) and on
// Telnet.

#include "HostLinkFixture.h"
#include "comm/links/CommSupport.h"
#include "forms/resources/ResourceFixture.h"
#include "output/OutputTestAccess.h"

#include "comm/Comm.h"
#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/ScriptText.h"


#include <QDateTime>

#include <filesystem>
#include <vector>

namespace hostlinktest {
namespace {

class ScriptedHost : public restest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        app->comm.SetLinkOpener(nullptr);  // the links the settings name
        app->settings.SetHostCharacterSet("Latin1");
        app->shell.Files().MakeProgramFolders();
        mv::forms::FormScript& s = app->forms.Script;
        s.SetSizeStep(2);
        s.SizeLayerSize();
        s.SetCacheFolder(app->shell.Files().ProgramPath("cache"));
    }
    void ConnectTelnet(commtest::ScriptedServer& host)
    {
        ASSERT_TRUE(host.server.isListening()) << "no loopback";
        mvtest::ConnectTelnetLoopback(*app, host.port(), 0);
        ASSERT_TRUE(commtest::RunUntil([&] { return host.peer && app->comm.TelnetConnected(); }));
    }
    std::string Cache(const std::string& name) { return app->shell.Files().ProgramPath("cache/" + name); }

    mvtest::TestApp app{200};
};

TEST_F(ScriptedHost, DownloadsResourcesValuesAndRecords)
{
    const std::string picture = restest::Pattern(200'000), small = restest::Pattern(1234);
    restest::WriteFile(served + "/pic1.gif", picture);
    restest::WriteFile(served + "/pic2.bin", small);
    restest::WriteFile(served + "/form.txt", "/CAPTION (not from the host)\r\n");
    restest::WriteFile(root + "/x", "outside");
    restest::PythonPeer http;
    int httpPort = 0;
    ASSERT_TRUE(StartHttp(http, httpPort));

    commtest::ScriptedServer host;
    ConnectTelnet(host);
    host.Take();

    // The terminal captures the first form and asks for the forms window.
    const std::string first = "/ENTRYBOX (10 10 12 start)\r\n";
    host.Send(ESC + "%k1U" + ESC + "%kF" + first + ESC + "%kC");
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->forms.PlexaShowCount() == 1; }));
    EXPECT_TRUE(app->host.download.HostFormsAppActive());

    // The forms window loads the form at its first tick and polls the link
    // from then on.
    mv::Forms& forms = app->forms;
    ASSERT_TRUE(commtest::RunUntil([&] { return forms.Life.PlexaInitialized() && ObjNamed(*app, "start") > 0; }));
    EXPECT_TRUE(forms.PlexaWindowActive());

    // A new form while the window is up, whose pictures the server holds.
    const std::string form = "/RESOURCES (pic1.gif pic2.bin ../x form.txt)\r\n"
                             "/RESOURCESERVER (http://127.0.0.1:" + std::to_string(httpPort) + "/)\r\n"
                             "/ENTRYBOX (10 10 12 name)\r\n/CHECK (10 40 agree)\r\n";
    host.Send(ESC + "%kF" + form + ESC + "%kC" + "name:x\ragree:T\r");
    ASSERT_TRUE(commtest::RunUntil(
        [&] {
            auto* e = forms.Model.CursorAt(1);
            auto* c = forms.Model.CheckAt(1);
            return ObjNamed(*app, "name") > 0 && e && e->Text == "x" && c && c->Value != 0;
        },
        15000));

    EXPECT_EQ(restest::ReadFile(Cache("pic1.gif")), picture);
    EXPECT_EQ(restest::ReadFile(Cache("pic2.bin")), small);
    // Hostile names are skipped: nothing outside the cache, the form stays.
    EXPECT_FALSE(std::filesystem::exists(app->shell.Files().ProgramPath("x")));
    EXPECT_EQ(restest::ReadFile(app->host.download.FormFilePath()), form);
    ASSERT_NE(forms.Link.LastResourceRun(), nullptr);
    std::vector<std::string> fetched;
    for (const auto& r : forms.Link.LastResourceRun()->Results())
        if (r.Fetched) fetched.push_back(r.Name);
    EXPECT_EQ(fetched, (std::vector<std::string>{"pic1.gif", "pic2.bin"}));

    // The progress window's twin saw the sizes and the rate.
    auto* twin = dynamic_cast<mv::forms::RecordingResourceLoader*>(forms.Link.LastLoaderPort());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Loads, 1);
    EXPECT_EQ(twin->Unloads, 1);
    bool sized = false, rated = false;
    for (const auto& v : twin->Views) {
        if (!v.Length.empty()) sized = true;
        if (v.Bytes.find("Kbps") != std::string::npos) rated = true;
    }
    EXPECT_TRUE(sized);
    EXPECT_TRUE(rated);

    // The user's commits reach the host as records: the first waits for
    // the host's DC1, the second goes at once.
    host.Take();
    app->host.Replies.MarkHostBusy();
    forms.XmitOneValue(ObjNamed(*app, "name"), 0, 0, 0);
    EXPECT_EQ(app->host.Replies.BlockDataType(), 21);
    host.Send("\x11");
    EXPECT_EQ(host.WaitFor("NAME:x\r"), "NAME:x\r");
    forms.XmitOneValue(ObjNamed(*app, "agree"), 0, 0, 0);
    EXPECT_EQ(host.WaitFor("AGREE:True\r"), "AGREE:True\r");

    // The host ends the forms application.
    host.Send(ESC + "%k0U" + ESC + "%kR" + "after");
    ASSERT_TRUE(commtest::RunUntil([&] { return forms.PlexaExitRequest() || !forms.PlexaWindowActive(); }));
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    EXPECT_EQ(app->host.input.Waiting().str(), "after");  // left for the terminal
    app->comm.Disconnect_Click();
}

// Every file under the program folder that holds `text`.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file() && restest::ReadFile(e.path().string()).find(text) != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

TEST_F(ScriptedHost, TypedAndHostSentTextStayOutOfTheProgramFolder)
{
    commtest::ScriptedServer host;
    ConnectTelnet(host);
    host.Take();
    const std::string form = "/RESOURCESERVER (ftp://127.0.0.1:9 USER u PASSWORD FormSecret55)\r\n"
                             "/ENTRYBOX (10 10 20 pw)\r\n/MULTIPICK (10 40 20 toppings DISPLAYLINES 3)\r\n"
                             "/DISPLAYFIELD (10 150 20 other)\r\n";
    host.Send(ESC + "%k1U" + ESC + "%kF" + form + ESC + "%kC");
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->forms.PlexaShowCount() == 1; }));
    mv::Forms& forms = app->forms;
    ASSERT_TRUE(commtest::RunUntil([&] { return forms.Life.PlexaInitialized() && ObjNamed(*app, "toppings") > 0; }, 15000));
    ASSERT_TRUE(forms.DebugLog.DebugActive()) << "the log is on while the window is up";

    // Host lines carry values; the user types into the entry box.
    host.Send("other:HostSentSecret77\rtoppings:|HostItem31|b|*|HostItem31|\r");
    ASSERT_TRUE(commtest::RunUntil([&] {
        const auto* d = forms.Model.DisplayFieldAt(1);
        const auto* p = forms.Model.PickAt(1);
        return d && d->Text == "HostSentSecret77" && p && p->SelCount == 1;
    }));
    ASSERT_EQ(forms.Model.CurFocusObj(), ObjNamed(*app, "pw"));
    forms.Model.Headless().controls[mv::forms::LiveControl::EntryBox0].text = "TypedSecret42";
    forms.Input.EntryBox_KeyDown(0, Qt::Key_Tab, 0);
    EXPECT_EQ(forms.Model.CursorAt(1)->Text, "TypedSecret42");
    host.Send("\x11");  // the host is ready for the record
    EXPECT_EQ(host.WaitFor("PW:TypedSecret42\r"), "PW:TypedSecret42\r");
    forms.Model.PrintObjectArrays(QDateTime::currentDateTime());  // the debug panel's dump

    // The host ends the form, the program ends.
    host.Send(ESC + "%k0U" + ESC + "%kR");
    ASSERT_TRUE(commtest::RunUntil([&] { return !forms.PlexaWindowActive(); }));
    app->comm.Disconnect_Click();
    app->shell.ShutDown();

    const std::string home = app->shell.Files().ProgramPath("");
    ASSERT_TRUE(std::filesystem::exists(app->shell.Files().ProgramPath("temp/pxdebug.txt")));
    for (const char* secret : {"TypedSecret42", "HostSentSecret77", "HostItem31"})
        EXPECT_EQ(FilesHolding(home, secret), std::vector<std::string>{}) << secret;
    // The form stays for the host's request to show it again, for its owner's
    // eyes only.
    EXPECT_EQ(FilesHolding(home, "FormSecret55"), std::vector<std::string>{Cache("form.txt")});
    EXPECT_EQ(std::filesystem::status(Cache("form.txt")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ScriptedHost, TelnetRecordsGoInOnePiece)
{
    commtest::ScriptedServer host;
    ConnectTelnet(host);
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    host.Take();
    const std::string record = std::string(119, 'r') + "\r";
    app->forms.xmitchar(record, true);
    EXPECT_EQ(host.WaitFor(record), record);
    EXPECT_EQ(Count(mvtest::ReadFileBytes(app->output.TraceFilePath()), "Transmitted:"), 1u);
    app->comm.Disconnect_Click();
}

TEST_F(ScriptedHost, SerialRecordsGoInPiecesOf50)
{
    if (!commtest::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
    commtest::PtyPair pty(app.home());
    ASSERT_TRUE(pty.Start());
    commtest::UseSerialDevice(*app, pty.port);
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    app->comm.Connect_Click();
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.SerialPortOpen() || app->comm.ConnectEnabled(); }, 3000));
    ASSERT_TRUE(app->comm.SerialPortOpen());
    pty.ReadUntil("\r");  // the line's opening command

    const std::string before = mvtest::ReadFileBytes(app->output.TraceFilePath());
    std::string record;
    for (int i = 0; i < 119; ++i) record += static_cast<char>('A' + i % 26);
    record += '\r';
    app->forms.xmitchar(record, true);
    EXPECT_EQ(pty.ReadUntil(record), record);
    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    EXPECT_EQ(Count(trace, "Transmitted:") - Count(before, "Transmitted:"), 3u);

    // A host line read from the serial line reaches the form.
    app->forms.Model.InitializeObjects();
    app->forms.Script.SetNewFormLoaded(true);
    mv::forms::TextScriptLines lines("/ENTRYBOX (10 10 12 name)\r\n");
    app->forms.Script.InterpretScript(lines);
    app->forms.MarkWindowUp(true);
    pty.Write("name:serial\r");
    ASSERT_TRUE(commtest::RunUntil(
        [&] {
            app->forms.PlexaPolling();
            return app->forms.Model.CursorAt(1)->Text == "serial";
        },
        3000));
    app->comm.Disconnect_Click();
}

} // namespace
} // namespace hostlinktest
