// The error reporter: message table, report line, what it hands back.
#include "output/OutputTestAccess.h"
#include "support/TestApp.h"

#include <QFileDevice>
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

TEST(ReportError, ExceptionsKeepTheirOwnNumberAndText)
{
    // The system_error descriptions are taken from an equal exception, not written out, because
    // their wording comes from the platform's library. The last case throws an int, which carries
    // no text, so a fixed description is expected.
    struct Case {
        std::exception_ptr error;
        int number;
        std::string description;
    } cases[] = {
        {std::make_exception_ptr(std::bad_alloc()), 7, "Out of memory."},
        {std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category(), "write")), 61,
         std::system_error(ENOSPC, std::generic_category(), "write").what()},
        {std::make_exception_ptr(std::system_error(EACCES, std::system_category(), "open")), 70,
         std::system_error(EACCES, std::system_category(), "open").what()},
        {std::make_exception_ptr(std::out_of_range("row 99")), 9, "row 99"},
        {std::make_exception_ptr(std::overflow_error("too big")), 6, "too big"},
        {std::make_exception_ptr(std::runtime_error("parser gave up")), 51, "parser gave up"},
        {std::make_exception_ptr(42), 51, "Unknown error."},
    };
    // ExceptionErrorNumber returns the number and hands the text back through its second argument;
    // both must match.
    for (const Case& c : cases) {
        std::string description;
        EXPECT_EQ(mv::ErrorReports::ExceptionErrorNumber(c.error, description), c.number) << c.description;
        EXPECT_EQ(description, c.description);
    }

    // The report shows the table's message for a number it has, else the
    // exception's own text; never a device error that did not happen.
    mvtest::TestApp app(50);
    // The two reports take different routes. Number 51 shows the exception's own text, with Morvex
    // as the detail; number 9 has a message in the table, which replaces "row 99", and its line
    // carries no detail.
    app->shell.Errors().ReportException("Step", std::make_exception_ptr(std::runtime_error("parser gave up")));
    app->shell.Errors().ReportException("Step", std::make_exception_ptr(std::out_of_range("row 99")));
    ASSERT_EQ(app->platform.errorWindows.size(), 2u);
    EXPECT_EQ(app->platform.errorWindows[0].message, "parser gave up");
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  51:   Step,  Morvex ]");
    EXPECT_EQ(app->platform.errorWindows[1].message, "Subscript out of range.");
    EXPECT_EQ(app->platform.errorWindows[1].line, "[  9:   Step ]");
}

TEST(ReportError, ComposesMessageAndLine)
{
    // With an empty detail the line drops the comma as well: "[  55:   OpenFile ]" against "[  53:
    // OpenFile,  c:\x.mvd ]".
    struct Case {
        std::string proc;
        int number;
        std::string detail;
        std::string message, line;
    } cases[] = {
        {"OpenFile", 53, "c:\\x.mvd", "File not found.", "[  53:   OpenFile,  c:\\x.mvd ]"},
        {"OpenFile", 55, "", "File already open.", "[  55:   OpenFile ]"},
        {"PrintTermFile", 482, "/tmp/a b.txt", "Printer error.", "[  482:   PrintTermFile,  /tmp/a b.txt ]"},
        {"Connect", 8021, "", "Internal error retrieving device control block for port.",
         "[  8021:   Connect ]"},
    };
    for (const Case& c : cases) {
        // A new app for each case keeps its list of error windows down to the one report under
        // test.
        mvtest::TestApp app(50);
        // Plain copies are passed because this form of ReportError can write to its arguments, as
        // the font messages do. The copies are compared with the originals afterwards.
        std::string proc = c.proc, detail = c.detail;
        int number = c.number;
        app->shell.Errors().ReportError(proc, number, detail);
        ASSERT_EQ(app->platform.errorWindows.size(), 1u);
        const auto& shown = app->platform.errorWindows[0];
        EXPECT_EQ(shown.caption, "Morvex Error");
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.line, c.line);
        EXPECT_EQ(proc, c.proc) << "a table entry leaves the caller's values alone";
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(detail, c.detail);
    }
}

TEST(ReportError, FontMessageStandsAloneAndClearsTheCallersValues)
{
    mvtest::TestApp app(50);
    app->shell.SetDocumentationAddress("https://docs.test/morvex");
    // This ordinary report fills the second line first, so the empty line expected below shows
    // that old text does not carry over into the font message.
    app->shell.Errors().ReportError("OpenFile", 53, "/x");  // a line shown before
    std::string proc = "Morvex_Load", detail = "something";
    int number = 5998;
    app->shell.Errors().ReportError(proc, number, detail);
    ASSERT_EQ(app->platform.errorWindows.size(), 2u);
    const auto& shown = app->platform.errorWindows[1];
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the message starts with this text.
    EXPECT_EQ(shown.message.rfind("Morvex fonts are not installed.  Please see loading instructions at "
                                  "https://docs.test/morvex. ",
                                  0),
              0u)
        << shown.message;
    // It names this system's program folder, never a drive root.
    EXPECT_NE(shown.message.find(app.home() + "/fonts"), std::string::npos) << shown.message;
    EXPECT_EQ(shown.message.find("c:\\"), std::string::npos) << shown.message;
    EXPECT_EQ(shown.line, "") << "the second line stays empty";
    EXPECT_EQ(proc, "");
    EXPECT_EQ(detail, "");
    EXPECT_EQ(number, 0);

    // The neighbouring numbers follow the same rule: an empty second line, and the caller's number
    // set to 0.
    for (int n : {5995, 5996, 5997}) {
        std::string p = "x", d = "y";
        int k = n;
        app->shell.Errors().ReportError(p, k, d);
        EXPECT_EQ(app->platform.errorWindows.back().line, "") << n;
        EXPECT_EQ(k, 0);
    }
}

TEST(ReportError, NumberWithoutMessageUsesTheStoredDescriptionAndSource)
{
    // The table has no message for these numbers, 0 and a negative one included, so the stored
    // description becomes the message and the stored source takes the place of the caller's
    // detail.
    for (int number : {8009, 8017, -5, 0}) {
        mvtest::TestApp app(50);
        app->shell.Errors().NoteLastError("Something odd happened", "SourceText");
        std::string proc = "Connect_Click", detail = "callers detail";
        int n = number;
        app->shell.Errors().ReportError(proc, n, detail);
        ASSERT_EQ(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(app->platform.errorWindows[0].message, "Something odd happened");
        EXPECT_EQ(detail, "SourceText") << "the detail is replaced for the caller too";
        // The number has a place for its sign, blank unless it is negative: 8009 gives "[  8009:"
        // with two spaces, -5 gives "[ -5:" with one.
        const std::string sign = number < 0 ? "" : " ";
        EXPECT_EQ(app->platform.errorWindows[0].line,
                  "[ " + sign + std::to_string(number) + ":   Connect_Click,  SourceText ]");
    }
}

TEST(ReportError, OperatingSystemErrorsMapOntoTheProgramsNumbers)
{
    mvtest::TestApp app(50);
    // The folders are made first so that temp exists and nope does not. ENOENT depends on this: a
    // missing file in an existing folder is 53, a missing folder is 76.
    app->shell.Files().MakeProgramFolders();
    const std::string existingFolder = app->shell.Files().ProgramPath("temp/x");
    const std::string missingFolder = app->shell.Files().ProgramPath("nope/x");
    struct Case {
        int err;
        std::string path;
        int number;
    } cases[] = {
        {ENOENT, existingFolder, 53}, {ENOENT, missingFolder, 76}, {ENOTDIR, "", 76},
        {EACCES, "", 70},             {EEXIST, "", 58},            {ENOSPC, "", 61},
        {EMFILE, "", 67},             {EIO, "", 57},               {EBADF, "", 52},
        {EISDIR, "", 75},             {0, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mv::ErrorReports::ErrorNumberFromErrno(c.err, c.path), c.number) << c.err << " " << c.path;
    // Qt's file errors, with the errno behind them where there is one.
    EXPECT_EQ(mv::ErrorReports::ErrorNumberFromFileError(QFileDevice::PermissionsError, 0), 70);
    // The errno decides where there is one: a write error with ENOSPC becomes 61, a full disk,
    // while the same error with errno 0 falls back to 57.
    EXPECT_EQ(mv::ErrorReports::ErrorNumberFromFileError(QFileDevice::WriteError, ENOSPC), 61);
    EXPECT_EQ(mv::ErrorReports::ErrorNumberFromFileError(QFileDevice::WriteError, 0), 57);
    // The path is passed on to the errno mapping, so a missing folder gives 76 here too.
    EXPECT_EQ(mv::ErrorReports::ErrorNumberFromFileError(QFileDevice::OpenError, ENOENT, missingFolder), 76);
    EXPECT_EQ(mv::ErrorReports::ErrorNumberFromFileError(QFileDevice::NoError, 0), 0);
    // Every mapped number has a message of its own.
    for (const Case& c : cases) {
        std::string message;
        // Number 0 means that no error happened, so no message is asked for it.
        if (c.number) {
            EXPECT_TRUE(app->shell.Errors().ErrorMessage(c.number, message)) << c.number;
        }
    }
}

TEST(ReportError, OneWindowAtATimeWithRepeatsCounted)
{
    mvtest::TestApp app(50);
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdErrorWindows = true;  // the user has not closed it yet
    mv::Shell& shell = app->shell;
    // A reference, so the checks below see windows that are added later.
    auto& shown = app->platform.errorWindows;

    for (int i = 0; i < 5; ++i)
        shell.Errors().ReportError("PrintTerminalMemory", 482, "no printer");
    shell.Errors().ReportError("OpenFile", 53, "/x.mvd");
    shell.Errors().ReportError("PrintTerminalMemory", 482, "no printer");
    shell.Errors().ReportError("OpenFile", 53, "/x.mvd");
    shell.Errors().ReportError("OpenFile", 53, "/y.mvd");
    // Nine reports, one window. The first printer error opens it, and the four that follow plus
    // the later one make its repeats 5. The /x.mvd report waits with one repeat and the /y.mvd
    // report waits with none, as reports count as equal only if their details match too.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Printer error.") << "the message stands as it is";
    EXPECT_EQ(shown[0].line, "[  482:   PrintTerminalMemory,  no printer ]");
    EXPECT_EQ(shown[0].repeats, 5);
    EXPECT_TRUE(shell.Errors().ErrorWindowUp());

    // Closing it shows the next error that came meanwhile, with its count.
    struct Next {
        std::string line;
        int repeats;
    } next[] = {{"[  53:   OpenFile,  /x.mvd ]", 1}, {"[  53:   OpenFile,  /y.mvd ]", 0}};
    // Waiting errors come up in the order of their first report, one for each window closed.
    for (const Next& n : next) {
        desktop.CloseErrorWindow();
        ASSERT_TRUE(shell.Errors().ErrorWindowUp());
        EXPECT_EQ(shown.back().message, "File not found.");
        EXPECT_EQ(shown.back().line, n.line);
        EXPECT_EQ(shown.back().repeats, n.repeats);
    }
    EXPECT_EQ(shown.size(), 3u);
    // Nothing is waiting any more, so closing the third window leaves none up.
    desktop.CloseErrorWindow();
    EXPECT_FALSE(shell.Errors().ErrorWindowUp());

    // A report after that opens a window afresh.
    shell.Errors().ReportError("PrintTerminalMemory", 482, "no printer");
    // The same printer error as at the start now opens a fourth window with repeats 0: the count
    // belongs to the window, not to the error.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back().repeats, 0);
    desktop.CloseErrorWindow();
}

// A state the program must never reach is written to the communications
// trace and to the forms debug log while they are on, the way the program's
// fault sink reports it.
TEST(ProgramFault, IsWrittenToTheTraceAndTheFormsDebugLog)
{
    mvtest::TestApp app(50);
    app->shell.Files().MakeProgramFolders();
    // DebugLogMode is called after each change of the TraceMode flag, here to start the trace and
    // further down to end it.
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    app->forms.DebugLog.StartForWindowLoad();
    ASSERT_TRUE(app->forms.DebugLog.DebugActive());

    app->shell.Errors().ReportProgramFault("nobody reads the link");
    // Both logs are ended before their files are read back.
    mv::RawOutput(app->output).TraceMode = false;
    app->output.DebugLogMode();
    app->forms.DebugLog.StopForWindowUnload();
    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    EXPECT_NE(trace.find("nobody reads the link"), std::string::npos) << trace;
    const std::string log = mvtest::ReadFileBytes(app->forms.DebugLog.LogPath());
    // The debug log puts "Program fault: " before the text; the trace is checked for the text
    // alone.
    EXPECT_NE(log.find("Program fault: nobody reads the link"), std::string::npos) << log;
    EXPECT_TRUE(app->platform.errorWindows.empty()) << "no window: the program goes on";
}
