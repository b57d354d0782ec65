// Start-up (headless steps), the serial-port list, the splash timer and the shutdown.
#include "comm/Transport.h"
#include "display/DisplayMemoryTestAccess.h"
#include "output/OutputTestAccess.h"
#include "support/TestApp.h"
#include "edit/EditTestAccess.h"
#include "shell/Fonts.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mv::StartUpResult;

TEST(SerialPortList, NamesDevicesInAscendingOrder)
{
    struct Case {
        std::vector<std::string> devices;
        std::vector<std::string> names, paths;
    } cases[] = {
        // built-in ports keep their number, COM 10 after COM 3
        {{"/dev/ttyS9", "/dev/ttyS2", "/dev/ttyS0"},
         {"COM 1", "COM 3", "COM 10"},
         {"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS9"}},
        // adapters follow the built-in ports: USB, then ACM, then the rest
        {{"/dev/ttyACM0", "/dev/rfcomm0", "/dev/ttyUSB1", "/dev/ttyS1", "/dev/ttyUSB0"},
         {"COM 2", "COM 3", "COM 4", "COM 5", "COM 6"},
         {"/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/rfcomm0"}},
        // no built-in port at all
        {{"/dev/ttyUSB0"}, {"COM 1"}, {"/dev/ttyUSB0"}},
        // nothing listed: the four default names
        {{}, {"COM 1", "COM 2", "COM 3", "COM 4"}, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
    };
    for (const Case& c : cases) {
        mvtest::TestApp app(50);
        mv::Shell& shell = app->shell;
        shell.BuildSerialPortList(c.devices);
        EXPECT_EQ(shell.SerialPortNames, c.names);
        EXPECT_EQ(shell.SerialPortDevices, c.paths);
        EXPECT_EQ(shell.SerialPortCount, static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(shell.SerialPortDevice(c.names[i]), c.paths[i]);
    }
    mvtest::TestApp app(50);
    app->shell.BuildSerialPortList({"/dev/ttyS4"});
    app->shell.EnsureSerialPortList();  // a list already built stays as it is
    EXPECT_EQ(app->shell.SerialPortDevice("Com 5"), "/dev/ttyS4") << "as the settings spell it";
    EXPECT_EQ(app->shell.SerialPortDevice("COM 1"), "");
}

namespace {

// Writes a script file and runs start-up with it as the command line.
StartUpResult startWithScript(mvtest::TestApp& app, const std::string& text)
{
    const std::string path = app.home() + "/my script.mvt";
    mvtest::WriteFileBytes(path, text);
    return app->shell.StartUp(path);
}

} // namespace

TEST(StartUp, WithoutCommandLine)
{
    mvtest::TestApp app(50);
    mv::Shell& shell = app->shell;
    fs::create_directories(app.home() + "/temp");
    mvtest::WriteFileBytes(app.home() + "/temp/mvdebug.txt", "old trace");
    mvtest::WriteFileBytes(app.home() + "/temp/response.txt", "old reply");
    app->host.Replies.MarkHostBusy();

    ASSERT_EQ(shell.StartUp(""), StartUpResult::Continue);
    for (const char* sub : {"fonts", "temp", "config", "cache"})
        EXPECT_TRUE(fs::is_directory(app.home() + "/" + sub)) << sub;
    for (const char* font : mv::TerminalFontFiles)
        EXPECT_TRUE(fs::exists(app.home() + "/fonts/" + font)) << font;
    EXPECT_FALSE(fs::exists(app.home() + "/temp/mvdebug.txt"));
    EXPECT_FALSE(fs::exists(app.home() + "/temp/response.txt"));
    EXPECT_TRUE(app->host.Replies.DC1Received());
    EXPECT_EQ(shell.PictureInterval.interval(), 4000);
    EXPECT_FALSE(shell.PictureInterval.isActive()) << "the window enables it at the end";
    EXPECT_EQ(app->host.download.PXTempFileNumber(), 18);
    EXPECT_TRUE(fs::exists(app->host.download.PXTempFileName()));
    EXPECT_EQ(shell.SerialPortCount, 0) << "the ports are scanned when first needed";
    shell.EnsureSerialPortList();
    EXPECT_GE(shell.SerialPortCount, 1);
    EXPECT_EQ(shell.TwipsPerPixelX(), 15);
    EXPECT_FALSE(shell.ScriptActive());
    EXPECT_EQ(shell.ScriptLabel(), "");
    EXPECT_TRUE(app->platform.errorWindows.empty());

    shell.ShutDown();
    EXPECT_FALSE(fs::exists(app->host.download.PXTempFileName())) << "temporary files go at shutdown";
    EXPECT_TRUE(fs::is_empty(app.home() + "/temp"));
}

namespace {

// Each file holds its own name, so that a kept one can be told as unchanged.
void PlaceFiles(const std::string& home, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        fs::create_directories(fs::path(home + "/" + name).parent_path());
        mvtest::WriteFileBytes(home + "/" + name, name);
    }
}

} // namespace

// A run that was killed leaves its temporary files (the forms download's
// copy holds a resource server's password when the form names one); the
// next start removes those of the program's own names, and nothing else.
TEST(StartUp, RemovesTheTemporaryFilesAnEarlierRunLeftAndNoOtherFile)
{
    mvtest::TestApp app(50);
    const std::vector<std::string> ours = {
        "temp/px123456.tmp",  "temp/px000000.tmp",  "temp/PRT00042.tmp",  "temp/mvt99999.tmp",
        "temp/mvdebug.txt",   "temp/response.txt",  "temp/mvscript.txt",
        "cache/.resource-a1B2c3", "cache/form.txt.Zz9y8X",
        // The files of a run that shared the folder with another, under its own names.
        "temp/mvlog-4242.txt", "temp/mvscript-17.txt", "temp/TxtBufs-99.txt",
        // A settings file's replacement cut off by a kill, under its old and its new names.
        "config/.default.mvd.new", "config/.default.mvd.new.a1B2c3", "config/.default.mvx.new",
    };
    const std::vector<std::string> foreign = {
        "temp/px12345.tmp",   "temp/px1234567.tmp", "temp/pxabcdef.tmp",  "temp/px123456.tmp.bak",
        "temp/PX123456.tmp",  "temp/prt00042.tmp",  "temp/abc12345.tmp",  "temp/px12345x.tmp",
        "temp/notes.txt",     "temp/mvrec.txt~",
        // The program's prefix and digits, but not its ending.
        "temp/px123456.txt",  "temp/PRT00042.log",  "temp/mvt99999.TMP",  "temp/px1234567tmp",
        // The program's diagnostics stay, as at any end of the program.
        "temp/pxdebug.txt",   "temp/mvesc.txt",     "temp/TxtBufs.txt",   "temp/PrintList.txt",
        // So do the record captures and the log: a normal end keeps them.
        "temp/mvrec.txt",     "temp/mvprnt.txt",    "temp/mvlog.txt",
        // The cached form and its pictures are the cache.
        "cache/form.txt",     "cache/logo.gif",     "cache/.resource-abc", "cache/.resource-a1B2c3d",
        "cache/.resource-a1B2-3", "cache/form.txt.bak", "cache/px123456.tmp", "cache/mvrec.txt",
        // Only the two folders themselves are looked at.
        "temp/old/px123456.tmp", "mvrec.txt", "config/px123456.tmp",
        // Near the names of a run's own files.
        "temp/mvlog-.txt", "temp/mvlog-12a.txt", "temp/mvlog-12.log", "temp/notes-12.txt",
        "config/.notes.new", "config/default.mvd.new", "config/.default.mvd.new.abc", "config/.mvd.new",
    };
    PlaceFiles(app.home(), ours);
    PlaceFiles(app.home(), foreign);
    fs::create_directories(app.home() + "/temp/px654321.tmp");  // a folder of such a name stays

    ASSERT_EQ(app->shell.StartUp(""), StartUpResult::Continue);
    for (const std::string& name : ours)
        EXPECT_FALSE(fs::exists(app.home() + "/" + name)) << name;
    for (const std::string& name : foreign)
        EXPECT_EQ(mvtest::ReadFileBytes(app.home() + "/" + name), name) << "kept: " << name;
    EXPECT_TRUE(fs::is_directory(app.home() + "/temp/px654321.tmp"));
    EXPECT_TRUE(fs::exists(app->host.download.PXTempFileName())) << "this run's own copy file";
}

// Two runs of the program may share its folder: a start leaves everything
// while another run lives (its copy file, its trace, a picture
// coming), and the first start after the last run has gone removes what
// the runs left.
TEST(StartUp, WhileAnotherRunLivesTheStartRemovesNothing)
{
    mvtest::TestApp first(50);
    ASSERT_EQ(first->shell.StartUp(""), StartUpResult::Continue);
    const std::string firstCopy = first->host.download.PXTempFileName();
    mvtest::WriteFileBytes(firstCopy, "first form");
    const std::vector<std::string> inUse = {"temp/mvscript.txt", "temp/mvdebug.txt", "cache/.resource-Q1w2E3"};
    PlaceFiles(first.home(), inUse);

    mv::AppOptions options;
    options.programFolder = first.home();
    std::string secondCopy;
    {
        mv::App second(options);
        ASSERT_EQ(second.shell.StartUp(""), StartUpResult::Continue);
        secondCopy = second.host.download.PXTempFileName();
        EXPECT_NE(secondCopy, firstCopy);
        mvtest::WriteFileBytes(secondCopy, "second form");
        EXPECT_EQ(mvtest::ReadFileBytes(firstCopy), "first form");
        for (const std::string& name : inUse)
            EXPECT_TRUE(fs::exists(first.home() + "/" + name)) << name;
    }
    // The second run has gone without its shutdown, as a killed run does;
    // the first one still lives.
    {
        mv::App third(options);
        ASSERT_EQ(third.shell.StartUp(""), StartUpResult::Continue);
        EXPECT_EQ(mvtest::ReadFileBytes(firstCopy), "first form");
        EXPECT_EQ(mvtest::ReadFileBytes(secondCopy), "second form");
    }
    first.app.reset();  // the first run ends the same way
    mv::App last(options);
    ASSERT_EQ(last.shell.StartUp(""), StartUpResult::Continue);
    // The new run may be given a name that is free again; it starts empty.
    EXPECT_EQ(mvtest::ReadFileBytes(firstCopy), "");
    EXPECT_EQ(mvtest::ReadFileBytes(secondCopy), "");
    for (const std::string& name : inUse)
        EXPECT_FALSE(fs::exists(first.home() + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(last.host.download.PXTempFileName()));
}

// A second start on a folder another run uses says so, and its files of
// temp/ are its own: its log, begun after the first run's, neither removes
// the first run's log nor writes into it.
TEST(StartUp, ASecondRunSaysSoAndKeepsItsFilesApart)
{
    mvtest::TestApp first(50);
    ASSERT_EQ(first->shell.StartUp(""), StartUpResult::Continue);
    EXPECT_FALSE(first->shell.Files().SharedFolder());
    EXPECT_TRUE(first->platform.Headless().plainMessages.empty());
    const std::string firstLog = first->shell.Files().ProgramPath("temp/mvlog.txt");
    EXPECT_EQ(firstLog, first.home() + "/temp/mvlog.txt");
    first->output.TurnOnLogging(1);
    first->output.WriteLogLine("first A");

    mv::AppOptions options;
    options.programFolder = first.home();
    std::string secondLog;
    {
        mv::App second(options);
        ASSERT_EQ(second.shell.StartUp(""), StartUpResult::Continue);
        ASSERT_TRUE(second.shell.Files().SharedFolder());
        // Said once the event loop turns, with the start-up window up.
        QTest::qWait(20);
        const auto& said = second.platform.Headless().plainMessages;
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind("Morvex: Another copy of Morvex is using the program folder " + first.home() + ".", 0),
                  0u)
            << said[0];
        EXPECT_NE(said[0].find("settings"), std::string::npos) << said[0];
        secondLog = second.shell.Files().ProgramPath("temp/mvlog.txt");
        EXPECT_EQ(secondLog, first.home() + "/temp/mvlog-" + std::to_string(::getpid()) + ".txt");
        EXPECT_NE(second.shell.Files().ProgramPath("temp/mvscript.txt"),
                  first->shell.Files().ProgramPath("temp/mvscript.txt"));
        second.output.TurnOnLogging(1);
        second.output.WriteLogLine("second A");
        first->output.WriteLogLine("first B");
        EXPECT_EQ(mvtest::ReadFileBytes(firstLog), "first A\r\nfirst B\r\n");
        EXPECT_EQ(mvtest::ReadFileBytes(secondLog), "second A\r\n");
    }
    // The second run's files go at the first start that has the folder to itself.
    first.app.reset();
    ASSERT_TRUE(fs::exists(secondLog));
    mv::App last(options);
    ASSERT_EQ(last.shell.StartUp(""), StartUpResult::Continue);
    EXPECT_FALSE(last.shell.Files().SharedFolder());
    EXPECT_FALSE(fs::exists(secondLog));
    EXPECT_EQ(mvtest::ReadFileBytes(firstLog), "first A\r\nfirst B\r\n");
}

TEST(StartUp, TakesInTheScriptsFirstCommand)
{
    struct Case {
        std::string script, cmd, addr, port;
    } cases[] = {
        {"ADDR host:2000\r\nWAIT login:\r\n", "ADDR", "host", "2000"},
        {"ADDR host 2000\n", "ADDR", "host", "2000"},
        {"DIAL 555 1234\r", "DIAL", "555 1234", ""},
        {"DIAL 555:12", "DIAL", "555", "12"},
        {"addr host", "ADDR", "host", ""},
        {"\r\nADDR h\\058023\r\n", "ADDR", "h", "023"},  // the escape for ':' and a blank line first
    };
    for (const Case& c : cases) {
        mvtest::TestApp app(50);
        mv::Shell& shell = app->shell;
        ASSERT_EQ(startWithScript(app, c.script), StartUpResult::Continue) << c.script;
        EXPECT_EQ(shell.ScriptConnectCmd, c.cmd) << c.script;
        EXPECT_EQ(shell.ScriptConnectAddr, c.addr) << c.script;
        EXPECT_EQ(shell.ScriptConnectPort, c.port) << c.script;
        EXPECT_TRUE(shell.ScriptActive());
        EXPECT_TRUE(shell.ScriptAutoConnect());
        EXPECT_EQ(shell.ScriptFileName, app.home() + "/my script.mvt");
        EXPECT_EQ(shell.ScriptLabel(), "Executing Script");
        EXPECT_EQ(shell.PictureInterval.interval(), 60000);
        EXPECT_FALSE(shell.PictureInterval.isActive());
        EXPECT_TRUE(shell.Files().FileNumberOpen(mv::Shell::ScriptFileNumber)) << "left open for the runner";
    }
}

TEST(StartUp, ScriptLeftOpenForTheRunnerReadsOnAfterTheFirstCommand)
{
    mvtest::TestApp app(50);
    ASSERT_EQ(startWithScript(app, "ADDR host:2000\r\nwait login:\r\n"), StartUpResult::Continue);
    std::string argument;
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "WAIT");
    EXPECT_EQ(argument, "login:");
    EXPECT_EQ(app->host.ReadScriptCommand(argument), "EXIT") << "the end of the file reads as EXIT";
    EXPECT_EQ(argument, "");
}

TEST(StartUp, DroppedScriptGoesOnAsWithoutCommandLine)
{
    struct Case {
        std::string script;
        bool exists;
    } cases[] = {
        {"WAIT x\r\nADDR host:1\r\n", true},
        {"", true},  // an empty script reads as EXIT
        {"", false},
    };
    for (const Case& c : cases) {
        mvtest::TestApp app(50);
        mv::Shell& shell = app->shell;
        StartUpResult result = c.exists ? startWithScript(app, c.script)
                                        : shell.StartUp(app.home() + "/missing.mvt");
        EXPECT_EQ(result, StartUpResult::ScriptDropped);
        EXPECT_FALSE(shell.ScriptActive());
        EXPECT_EQ(shell.ScriptFileName, "");
        EXPECT_EQ(shell.ScriptConnectCmd, "");
        EXPECT_EQ(shell.ScriptConnectAddr, "");
        EXPECT_FALSE(shell.Files().FileNumberOpen(mv::Shell::ScriptFileNumber));
        EXPECT_FALSE(fs::exists(app.home() + "/temp/mvscript.txt"));
        EXPECT_EQ(shell.PictureInterval.interval(), 4000);
        EXPECT_EQ(shell.CommandLine(), "");
    }
}

TEST(StartUp, ScriptLinesAreCappedAndALongerOneIsABadScript)
{
    const size_t cap = mv::ProgramFiles::MaxLineLength;
    {
        // A first line of exactly the limit is taken.
        mvtest::TestApp app(50);
        const std::string line = "ADDR host:1" + std::string(cap - 11, 'x');
        ASSERT_EQ(line.size(), cap);
        EXPECT_EQ(startWithScript(app, line + "\r\nEXIT\r\n"), StartUpResult::Continue);
        EXPECT_EQ(app->shell.ScriptConnectAddr, "host");
        EXPECT_TRUE(app->platform.errorWindows.empty());
    }
    for (const std::string& text : {"ADDR host:1" + std::string(cap, 'x') + "\r\n",
                                    "ADDR host:1\r\n" + std::string(cap + 1, 'y'),
                                    std::string(50 << 20, 'z')}) {
        // One byte more, on any line, or a file without a line end at all.
        mvtest::TestApp app(50);
        EXPECT_EQ(startWithScript(app, text), StartUpResult::ScriptDropped);
        EXPECT_FALSE(app->shell.ScriptActive());
        ASSERT_EQ(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(app->platform.errorWindows[0].message, "Bad file record length.");
        EXPECT_EQ(app->platform.errorWindows[0].line,
                  "[  59:   PrepareScriptFile,  " + app.home() + "/my script.mvt ]");
        EXPECT_FALSE(fs::exists(app.home() + "/temp/mvscript.txt"));
    }
}

// A script whose work copy cannot be written (the program folder read-only,
// here a folder standing at its name) is reported under the work copy, with
// the system's reason, and the program then connects nowhere: neither to the
// script's host nor to the settings' one.
TEST(StartUp, AScriptWhoseWorkCopyCannotBeWrittenNamesItAndConnectsNowhere)
{
    mvtest::TestApp app(50);
    int opened = 0;
    app->comm.SetLinkOpener([&opened] {
        ++opened;
        return std::make_unique<mv::RecordingTransport>();
    });
    app->shell.Files().MakeProgramFolders();
    const std::string work = app.home() + "/temp/mvscript.txt";
    fs::create_directories(work + "/inside");
    EXPECT_EQ(startWithScript(app, "ADDR 127.0.0.1:1\r\nWAIT login:\r\n"), StartUpResult::ScriptDropped);
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  75:   PrepareScriptFile,  " + work + " (Is a directory) ]");
    EXPECT_FALSE(app->shell.ScriptActive());
    app->shell.Form_Load();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(app->comm.ConnectingAhead());
    // A hard reset connects as ever.
    app->shell.ResetHard_Click();
    EXPECT_EQ(opened, 1);
}

TEST(StartUp, AScriptThatIsNoRegularFileIsDroppedWithoutWaiting)
{
    mvtest::TestApp app(50);
    const std::string fifo = app.home() + "/script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(app->shell.StartUp(fifo), StartUpResult::ScriptDropped);
    EXPECT_EQ(app->shell.Files().FileOpenError(fifo), 75);
    EXPECT_EQ(app->shell.Files().OpenFileNumber(20, fifo, mv::FileMode::Input), 75);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(SplashTimer, ShowsTheMainWindowWithoutScript)
{
    mvtest::TestApp app(50);
    mv::Shell& shell = app->shell;
    int& shown = shell.HeadlessStartUpWindow.terminalShown;
    ASSERT_EQ(shell.StartUp(""), StartUpResult::Continue);
    shell.PictureInterval_Timer();
    EXPECT_EQ(shown, 0) << "acts only while enabled";
    shell.EnablePictureInterval(true);
    shell.PictureInterval_Timer();
    shell.PictureInterval_Timer();
    EXPECT_EQ(shown, 1) << "fires once";
    EXPECT_FALSE(shell.PictureInterval.isActive());

    // A main window that cannot be shown is reported.
    shell.HeadlessStartUpWindow.showResult = 68;
    shell.Errors().NoteLastError("no display", "Terminal");
    shell.DisplayTerminal();
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  68:   DisplayTerminal ]");
}

TEST(SplashTimer, WithScriptReportsAFailedConnection)
{
    mvtest::TestApp app(50);
    mv::Shell& shell = app->shell;
    const int& shown = shell.HeadlessStartUpWindow.terminalShown;
    ASSERT_EQ(startWithScript(app, "ADDR host:2000\r\n"), StartUpResult::Continue);
    mv::RawOutput(app->output).TraceStartTime = app->platform.MonotonicSeconds();
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();

    shell.EnablePictureInterval(true);  // as the script runner does
    shell.PictureInterval_Timer();
    EXPECT_EQ(shown, 0) << "the main window is not shown";
    EXPECT_EQ(shell.ScriptLabel(), "Unable to make connection");
    EXPECT_EQ(app->platform.beepCount, 1);
    EXPECT_FALSE(app->output.TraceMode());
    EXPECT_EQ(app->platform.openedFiles, std::vector<std::string>{app->output.TraceFilePath()});
    EXPECT_TRUE(shell.ScriptActive()) << "the script stays active";
}

TEST(ShutDown, ClosesFilesAndDeletesTemporaryFiles)
{
    mvtest::TestApp app(50);
    mv::Shell& shell = app->shell;
    ASSERT_EQ(startWithScript(app, "ADDR host:2000\r\n"), StartUpResult::Continue);
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        std::string name;
        shell.Files().MakeTempFileName("", name);
        names.push_back(name);
    }
    ASSERT_EQ(shell.Files().OpenFileNumber(6, names[0], mv::FileMode::Output), 0);
    const int& stopped = shell.HeadlessStartUpWindow.heartbeatStops;
    shell.EnablePictureInterval(true);

    shell.ShutDown();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(shell.PictureInterval.isActive());
    EXPECT_FALSE(shell.Files().FileNumberOpen(6));
    EXPECT_FALSE(shell.Files().FileNumberOpen(mv::Shell::ScriptFileNumber));
    for (const std::string& n : names)
        EXPECT_FALSE(fs::exists(n)) << n;
    EXPECT_TRUE(fs::is_empty(app.home() + "/temp")) << "the script's work copy goes too";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
}

TEST(HelpLinks, TheInstalledCopyComesBeforeTheBuildTree)
{
    mvtest::TestApp app(50);
    const std::string prefix = app.home() + "/prefix";
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/doc/morvex");
    mvtest::WriteFileBytes(prefix + "/share/doc/morvex/README.md", "# Morvex\n");
    const auto candidates = mv::Shell::DocumentationCandidates(prefix + "/bin/morvex");
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(mv::Shell::FindDocumentation(candidates),
              fs::canonical(prefix + "/share/doc/morvex/README.md").string());
    // A folder or a FIFO of that name is passed over.
    fs::remove(prefix + "/share/doc/morvex/README.md");
    fs::create_directory(prefix + "/share/doc/morvex/README.md");
    EXPECT_NE(mv::Shell::FindDocumentation(candidates), prefix + "/share/doc/morvex/README.md");
    EXPECT_EQ(mv::Shell::FindDocumentation({prefix + "/share/doc/morvex/README.md"}), "");
}

TEST(HelpLinks, OpenTheInstalledDocumentationThroughTheDesktop)
{
    mvtest::TestApp app(50);
    mv::Shell& shell = app->shell;
    // The build tree's copy of the README is found without an installation.
    ASSERT_FALSE(shell.DocumentationAddress().empty());
    EXPECT_EQ(shell.DocumentationAddress().substr(shell.DocumentationAddress().size() - 10), "/README.md");
    EXPECT_NE(mvtest::ReadFileBytes(shell.DocumentationAddress()).find("# Morvex"), std::string::npos);
    shell.OnLineManual_Click();
    shell.OnlineFAQ_Click();
    EXPECT_EQ(app->platform.openedFiles,
              (std::vector<std::string>{shell.DocumentationAddress(), shell.DocumentationAddress()}));
    EXPECT_TRUE(app->platform.openedUrls.empty()) << "no address on the web";
    // A viewer that does not open changes nothing and shows nothing.
    app->platform.Headless().openResult = false;
    shell.OnLineManual_Click();
    EXPECT_TRUE(app->platform.errorWindows.empty());
    // Without documentation the commands do nothing.
    app->platform.openedFiles.clear();
    app->platform.Headless().openResult = true;
    shell.SetDocumentationAddress({});
    shell.OnLineManual_Click();
    EXPECT_TRUE(app->platform.openedFiles.empty());

    const int& aboutShown = shell.HeadlessWindow.aboutShown;
    mv::RawEdit(app->edit).IgnoreNextClick = true;
    mv::RawMemory(app->mem).ScreenChanged = false;
    shell.AboutMorvex_Click();
    EXPECT_EQ(aboutShown, 1);
    EXPECT_FALSE(app->edit.IgnoreNextClick()) << "the next click is handled normally";
}
