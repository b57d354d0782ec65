// The communications trace: entry format, start, stop and restart.
#include "output/OutputTestAccess.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using mv::Output;

namespace {

// Checks the trace at three levels: the text of single entries, the file on disk, and the state
// the headless app records. Entry text is compared with literal strings and with a second, simpler
// cutter, referenceLines. DebugLogMode acts on the TraceMode flag, so tests that call it directly
// set the flag first: true begins a trace and false closes it. The menu command and the StartTrace
// and StopTrace pair are driven as they are. The file is read after the stop, when fileLines can
// split it at CR LF with the closing rule in place.
std::vector<std::string> fileLines(const std::string& path)
{
    std::string bytes = mvtest::ReadFileBytes(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // Only the pair CR LF ends a line, so a lone CR or LF would stay inside the text and fail the
    // comparison. Two pairs in a row give an empty line.
    for (size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(bytes.substr(start, p - start));
    // After the loop start is just past the last CR LF; bytes left over are not returned as a line
    // but fail here. An empty file passes with no lines.
    EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
    return lines;
}

// The entry cut as the trace has always cut it: 74 characters, then the
// rest again behind an indent of 24 blanks, until a line stays below 75.
std::vector<std::string> referenceLines(double elapsed, const std::string& label, const std::string& data)
{
    // The elapsed text comes from the code under test, so this comparison proves nothing about it;
    // ElapsedTimeColumn checks it against literals. Padding and cutting make it exactly 10
    // columns.
    std::string entry = (Output::TraceElapsedText(elapsed) + std::string(10, ' ')).substr(0, 10);
    std::string l = label.size() > 13 ? label.substr(label.size() - 13) : label;
    l += ' ';
    // 10 columns of time and 14 of label put the data at column 24. "Received:" with its blank is
    // 10 long, so 4 blanks go before it.
    entry += std::string(14 - l.size(), ' ') + l;
    // The unsigned type matters: byte 0xE9 must come out as '233, while a signed char would give a
    // negative number.
    for (unsigned char c : data)
        entry += (c < 32 || c > 126) ? '\'' + std::to_string(c) : std::string(1, static_cast<char>(c));
    std::vector<std::string> lines;
    // Each pass removes 74 characters and puts 24 blanks back, so the entry shrinks by 50 and the
    // loop ends. An entry of exactly 74 is not cut.
    while (entry.size() >= 75) {
        lines.push_back(entry.substr(0, 74));
        entry = std::string(24, ' ') + entry.substr(74);
    }
    lines.push_back(entry);
    return lines;
}

} // namespace

TEST(TraceLog, EntriesOfEveryLengthAreCutAsBefore)
{
    // Plain text, and text whose codes take two to four columns, so that the
    // line breaks fall before, inside and after a code.
    const std::string patterns[] = {"x", "\r\n", "ab\x1b", "\xe9z\x7f", std::string(1, '\0')};
    // The NUL pattern is built with an explicit length because a plain "\0" literal would make an
    // empty string, and the modulo below would divide by zero.
    for (const std::string& pattern : patterns) {
        std::string data;
        // Starts at 1 because empty data gives no entry at all, a case referenceLines does not
        // model. The data grows by one byte per round, so each break position is met in turn.
        for (std::size_t length = 1; length <= 420; ++length) {
            data += pattern[length % pattern.size()];
            SCOPED_TRACE(length);
            ASSERT_EQ(Output::TraceEntryLines(2.25, "Received:", data), referenceLines(2.25, "Received:", data));
        }
    }
    // 20000 bytes run through all 256 values 78 times and add 32 more, which covers every code
    // width in one entry of many lines.
    std::string big;
    for (int k = 0; k < 20000; ++k)
        big += static_cast<char>(k % 256);
    EXPECT_EQ(Output::TraceEntryLines(0.5, "Transmitted:", big), referenceLines(0.5, "Transmitted:", big));
}

TEST(TraceLog, ElapsedTimeColumn)
{
    // The first column is for the sign, blank unless negative. There is no zero before the point,
    // and the value is rounded to three decimals: 0.0164 gives .016 and 0.0176 gives .018. "
    // 86399.999" fills the 10 columns exactly.
    struct Case {
        double seconds;
        std::string text;
    } cases[] = {
        {0, " 0"},          {12.5, " 12.5"},       {0.045, " .045"},   {-3.25, "-3.25"},
        {0.0164, " .016"},  {0.0176, " .018"},     {-0.5, "-.5"},
        {86399.999, " 86399.999"}, {1, " 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output::TraceElapsedText(c.seconds), c.text) << c.seconds;
}

TEST(TraceLog, EntryLayout)
{
    // Label column: right-aligned with one blank after it.
    auto lines = Output::TraceEntryLines(0, "Received:", "abc");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], " 0            Received: abc");
    EXPECT_EQ(lines[0].substr(10, 14), "    Received: ");

    // Non-printable bytes as an apostrophe and their code; the apostrophe itself plain.
    lines = Output::TraceEntryLines(1.5, "Transmitted:", std::string("it's\r\n\x1b\x7f\xe9\0", 10));
    ASSERT_EQ(lines.size(), 1u);
    // The string is built with length 10 so that its final NUL counts as data and shows up as '0.
    EXPECT_EQ(lines[0].substr(24), "it's'13'10'27'127'233'0");
    EXPECT_EQ(lines[0].substr(0, 10), " 1.5      ");

    // A label longer than 13 characters keeps its last 13.
    lines = Output::TraceEntryLines(0, "ABCDEFGHIJKLMNOP", "x");
    // The label has 16 characters, so A, B and C are dropped and the blank after it stays.
    EXPECT_EQ(lines[0].substr(10, 14), "DEFGHIJKLMNOP ");

    // Nothing for an empty label or empty data.
    EXPECT_TRUE(Output::TraceEntryLines(0, "", "x").empty());
    EXPECT_TRUE(Output::TraceEntryLines(0, "Received:", "").empty());
}

TEST(TraceLog, LongEntriesContinueUnderTheData)
{
    // 24 columns of prefix and 50 of data make 74, the longest entry that stays on one line.
    auto lines = Output::TraceEntryLines(0, "Received:", std::string(50, 'a'));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 74u);

    lines = Output::TraceEntryLines(0, "Received:", std::string(51, 'a'));
    // One character more makes 75, which moves the last one to a second line behind the indent.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 74u);
    EXPECT_EQ(lines[1], std::string(24, ' ') + "a");

    // 50 + 50 + 10 characters of data: two full lines and a third.
    lines = Output::TraceEntryLines(0, "Received:", std::string(110, 'b'));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(24, ' ') + std::string(50, 'b'));
    EXPECT_EQ(lines[2], std::string(24, ' ') + std::string(10, 'b'));

    // An escape code is split across the line end as its characters fall.
    lines = Output::TraceEntryLines(0, "Received:", std::string(49, 'c') + "\r");
    ASSERT_EQ(lines.size(), 2u);
    // 24 + 49 leaves one free column, index 73. It takes the apostrophe of '13, and the digits go
    // to the next line.
    EXPECT_EQ(lines[0].substr(73), "'");
    EXPECT_EQ(lines[1], std::string(24, ' ') + "13");
}

TEST(TraceLog, StartWriteStop)
{
    mvtest::TestApp app(50);
    Output& out = app->output;
    // A reference, not a copy, so the changes recorded by the later start and stop are seen at the
    // end.
    const std::vector<bool>& indicator = out.HeadlessWindows().traceIndicator;

    // The start time is set by hand because this test bypasses the menu command; entries show
    // their time relative to it.
    mv::RawOutput(out).TraceStartTime = app->platform.MonotonicSeconds();
    mv::RawOutput(out).TraceMode = true;
    out.DebugLogMode();
    const std::string path = out.TraceFilePath();
    EXPECT_EQ(path, app.home() + "/temp/mvdebug.txt");
    struct stat st{};
    // The file must exist as soon as the trace starts, before any entry is written.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the trace may hold passwords: owner only";

    out.TraceLogLine("Transmitted:", "secret\r");
    out.TraceLogLine("", "ignored");
    mv::RawOutput(out).TraceMode = false;
    out.DebugLogMode();

    auto lines = fileLines(path);
    // Ten header lines, one entry and the closing rule. The call with an empty label must add
    // nothing, or there would be more.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_FALSE(lines[0].empty());
    // This rule is 74 wide, while the one that ends the header and the closing one are 75.
    EXPECT_EQ(lines[1], std::string(74, '='));
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[3], "Morvex-V3.1 Communications Log File");
    EXPECT_EQ(lines[4], " ");
    EXPECT_EQ(lines[5], "All data received or transmitted while in trace mode is logged in this file. ");
    EXPECT_EQ(lines[6], "Non-printable characters are marked with a leading apostrophe and their");
    EXPECT_EQ(lines[7], "decimal equivalent. A carriage return, for example, is written as '13.");
    EXPECT_EQ(lines[8], " ");
    EXPECT_EQ(lines[9], std::string(75, '='));
    // Accepts zero or a fraction below one second; a negative time or a full second fails.
    EXPECT_TRUE(lines[10].rfind(" 0 ", 0) == 0 || lines[10].rfind(" .", 0) == 0)
        << "a small elapsed time: " << lines[10];
    EXPECT_EQ(lines[10].substr(10), " Transmitted: secret'13");
    EXPECT_EQ(lines[11], std::string(75, '='));

    // One change to on at the start and one to off at the stop, with no repeats.
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
    EXPECT_EQ(app->platform.openedFiles, std::vector<std::string>{path});
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

TEST(TraceLog, MenuCommandTogglesTheTraceAndTimesItFromTheClick)
{
    mvtest::TestApp app(50);
    Output& out = app->output;
    mv::RawOutput(out).TraceStartTime = -1000;  // a stale start from long ago
    int& menuUpdates = app->shell.HeadlessWindow.menuChanges;
    // Clears what was counted while the app was set up, so the 2 expected below belongs to the two
    // clicks.
    menuUpdates = 0;

    out.UpdateDebugMode_Click();
    EXPECT_TRUE(out.TraceMode());
    EXPECT_TRUE(app->shell.UpdateDebugModeChecked());
    EXPECT_EQ(app->render.CommStatusPanel().ForeColor, 255) << "red while the trace runs";
    out.TraceLogLine("Received:", "x");

    out.UpdateDebugMode_Click();
    EXPECT_FALSE(out.TraceMode());
    EXPECT_FALSE(app->shell.UpdateDebugModeChecked());
    EXPECT_EQ(app->render.CommStatusPanel().ForeColor, 0);
    EXPECT_EQ(menuUpdates, 2);

    auto lines = fileLines(out.TraceFilePath());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[3], "Morvex-V3.1 Communications Log File");
    EXPECT_TRUE(lines[10].rfind(" 0 ", 0) == 0 || lines[10].rfind(" .", 0) == 0)
        << "elapsed from the click, not from an old start: " << lines[10];
    EXPECT_EQ(lines[11], std::string(75, '='));
    EXPECT_EQ(app->platform.openedFiles, std::vector<std::string>{out.TraceFilePath()});
}

// The panel's colour tells both modes: the trace's red while it runs, and
// when it stops the colour of the control-character mode in force (blue
// while they are transmitted), whichever way the trace starts and stops.
TEST(TraceLog, StoppingTheTracePutsBackThePanelColourOfTheControlCharacterMode)
{
    // Red sits in the low byte and blue in the high one, the reverse of the usual RRGGBB order.
    constexpr int red = 0x0000FF, blue = 0xFF0000, black = 0;
    // Plain function pointers are enough because the lambdas capture nothing; each gets the app of
    // the current round as its argument.
    struct Way {
        const char* name;
        void (*start)(mv::App&);
        void (*stop)(mv::App&);
    } ways[] = {
        {"the menu command", [](mv::App& a) { a.output.UpdateDebugMode_Click(); },
         [](mv::App& a) { a.output.UpdateDebugMode_Click(); }},
        {"the script's DBUG", [](mv::App& a) { a.output.StartTrace(a.platform.MonotonicSeconds()); },
         [](mv::App& a) { a.output.StopTrace(); }},
    };
    for (const Way& w : ways) {
        // The mode before the trace, and the one the user switches to while it runs.
        for (const auto& [before, during] : {std::pair{true, true}, std::pair{false, false}, std::pair{false, true},
                                            std::pair{true, false}}) {
            SCOPED_TRACE(std::string(w.name) + (before ? ", transmitted" : ", processed locally") +
                         (during ? " then transmitted" : " then processed locally"));
            // A new app for each combination, so no colour or mode carries over from the round
            // before.
            mvtest::TestApp app(50);
            const auto switchTo = [&](bool transmitted) {
                if (transmitted) app->keyboard.XmitCntlChar_Click();
                else app->keyboard.ProcessCntlChar_Click();
            };
            switchTo(before);
            EXPECT_EQ(app->render.CommStatusPanel().ForeColor, before ? blue : black);
            w.start(*app);
            EXPECT_EQ(app->render.CommStatusPanel().ForeColor, red);
            switchTo(during);
            EXPECT_EQ(app->render.CommStatusPanel().ForeColor, red) << "the trace's colour while it runs";
            w.stop(*app);
            // The expected colour follows the mode chosen during the trace, not the one before it.
            // The two mixed pairs would catch a stop that merely put back a colour saved at the
            // start.
            EXPECT_EQ(app->render.CommStatusPanel().ForeColor, during ? blue : black);
        }
    }
}

TEST(TraceLog, HeaderDateIsEnglishWhateverTheLocale)
{
    mvtest::TestApp app(50);
    Output& out = app->output;
    mv::RawOutput(out).TraceMode = true;
    out.DebugLogMode();
    mv::RawOutput(out).TraceMode = false;
    out.DebugLogMode();
    auto lines = fileLines(out.TraceFilePath());
    ASSERT_FALSE(lines.empty());
    // "Dec 4 2026 09:05 PM": month, day, year, two-digit 12-hour clock.
    std::istringstream in(lines[0]);
    std::string month, day, year, time, ampm;
    in >> month >> day >> year >> time >> ampm;
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_EQ(month.size(), 3u);
    EXPECT_NE(months.find(month), std::string::npos) << lines[0];
    // The day has no leading zero: 4, not 04.
    EXPECT_NE(day[0], '0');
    EXPECT_EQ(year.size(), 4u);
    // Has to hold before the hour is cut out and converted, since stoi throws on text without
    // digits.
    ASSERT_EQ(time.size(), 5u);
    int hour = std::stoi(time.substr(0, 2));
    // On a 12-hour clock midnight and noon are 12, so 00 is rejected as well as 13 and above.
    EXPECT_TRUE(hour >= 1 && hour <= 12) << lines[0];
    EXPECT_TRUE(ampm == "AM" || ampm == "PM") << lines[0];
}

TEST(TraceLog, RestartBeginsANewTrace)
{
    mvtest::TestApp app(50);
    Output& out = app->output;
    mv::RawOutput(out).TraceStartTime = app->platform.MonotonicSeconds();
    mv::RawOutput(out).TraceMode = true;
    out.DebugLogMode();
    out.TraceLogLine("Received:", "first run");
    // The flag is still true, so this call is another start and not a stop; it must discard what
    // the first run wrote.
    out.DebugLogMode();  // a second start while on
    out.TraceLogLine("Received:", "second run");
    mv::RawOutput(out).TraceMode = false;
    out.DebugLogMode();
    std::string text = mvtest::ReadFileBytes(out.TraceFilePath());
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
    // The first and last positions of the title differ if a second header was written.
    EXPECT_EQ(text.find("Communications Log File"), text.rfind("Communications Log File")) << "one header";
}

TEST(TraceLog, FailuresAreReported)
{
    // The trace file cannot be made: reported under DebugLogMode with its path.
    {
        mvtest::TestApp app(50);
        // A regular file named temp takes the place of the folder, so a path below it cannot be
        // created.
        mvtest::WriteFileBytes(app.home() + "/temp", "a file where the folder should be");
        mv::RawOutput(app->output).TraceMode = true;
        app->output.DebugLogMode();
        // At least one, since later steps may report errors too; the first must be the one that
        // names the trace path.
        ASSERT_GE(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(app->platform.errorWindows[0].line,
                  "[  76:   DebugLogMode,  " + app->output.TraceFilePath() + " ]");
    }
    // Stopping without a start: the closing line is reported once, the file still opened.
    {
        mvtest::TestApp app(50);
        // With the flag false and no earlier start, DebugLogMode goes straight to closing a trace
        // that has no open file.
        mv::RawOutput(app->output).TraceMode = false;
        app->output.DebugLogMode();
        ASSERT_EQ(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(app->platform.errorWindows[0].message, "Bad file number.");
        EXPECT_EQ(app->platform.errorWindows[0].line, "[  52:   MVFileWrite,   3 ]");
        // The failed write does not end the stop early: the file is still handed over for opening,
        // once.
        EXPECT_EQ(app->platform.openedFiles.size(), 1u);
    }
}
