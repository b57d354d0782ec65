// Printing display memory, files and the record capture on the recording
// printer: pages, header and footer, masking, selection cuts, the two faces,
// copies, cancel, failures and the one-job-at-a-time queue.
#include "output/OutputTestAccess.h"
#include "support/TestApp.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using mv::Output;
using mv::PrintedDocument;
using mv::PrintedItem;
using mv::PrintedPage;
using mv::RecordingPrintSurface;

namespace {

// Runs print jobs of Output against a printer that records each page as a list of texts and rules,
// then checks pages, places, faces and the job's status. SetUp hooks the opening of the printer:
// each opening puts a new document in doc, so after a job doc holds what that job printed. Page
// height and the failure fields are copied at that moment and must be set before the job starts.
// Fill writes rows straight into display memory, PrintFromDialog starts a job with the dialog's
// choices, and the static helpers pick footer, body lines and rules out of a recorded page. Later
// tests print files and captures, let jobs queue, and check the text helpers alone.
class PrintTest : public ::testing::Test {
protected:
    mvtest::TestApp t{400};
    // A reference into t, so t has to be declared before it.
    Output& out = t->output;
    // Shared with the print surface, so the pages can still be read after the job has let go of
    // its printer.
    std::shared_ptr<PrintedDocument> doc;
    // Counts openings of the printer; 0 shows that a job failed before it got that far.
    int opened = 0;
    double pageHeight = 756;
    // Failures asked of the next printer.
    bool failBegin = false;
    // 0 asks for no failure, here and in failDrawText.
    int failNewPage = 0;
    int failDrawText = 0;

    void SetUp() override
    {
        t->settings.SetPrintFontHeight(10);
        t->shell.SetTerminalCaption("Morvex - host");
        // Runs once for each printer a job opens. The document is replaced, not added to, so a
        // test that needs two documents has to take this hook out.
        out.HeadlessWindows().openPrinter = [this] {
            ++opened;
            doc = std::make_shared<PrintedDocument>();
            auto p = std::make_unique<RecordingPrintSurface>(doc, 576, pageHeight);
            p->failBegin = failBegin;
            p->failNewPage = failNewPage;
            p->failDrawText = failDrawText;
            return p;
        };
    }

    // Memory rows 0..n-1 holding "row<r>".
    void Fill(int n)
    {
        for (int r = 0; r < n; ++r) {
            mv::RawMemory(t->mem).TextBuf1[static_cast<size_t>(r)] = "row" + std::to_string(r);
            // Drops control data left in the row, so that it prints as its plain text.
            mv::RawMemory(t->mem).CntlBuf[static_cast<size_t>(r)].clear();
        }
        mv::RawMemory(t->mem).FirstRow = 0;
        // LastRow is inclusive: Fill(3) gives rows 0 to 2. Text left beyond it by a longer fill
        // stays in the buffer but is outside the printed memory.
        mv::RawMemory(t->mem).LastRow = n - 1;
    }

    // The range is 1 for the whole memory, 2 for the window and 3 for the selection; other values
    // print nothing. It is written through the test access, so values the dialog does not offer
    // can be tried as well.
    void PrintFromDialog(int copies, bool header, int range = 1)
    {
        out.SetPrintCopies(copies);
        out.SetPrintHeader(header);
        mv::RawOutput(out).PrintRange = range;
        // A cancel mark left by an earlier job would end this one, as the cancel test shows.
        t->settings.ClearDialogCancelled();
        // true makes it the dialog's job, which follows the settings above; with false, the host's
        // print, they are passed over.
        out.PrintTerminalMemory(true);
    }

    // The text of the page number, or an empty string if the page has none. rfind from position 0
    // is a test for the beginning, so a "Page " further inside a text does not count.
    static std::string Footer(const PrintedPage& page)
    {
        for (const PrintedItem& item : page.items)
            if (item.kind == PrintedItem::Text && item.text.rfind("Page ", 0) == 0)
                return item.text;
        return "";
    }
    // Body text is bold while header and footer are not, so the bold items are the body. They are
    // copied to a scratch page because Lines() joins the items of a whole page into lines.
    static std::vector<std::string> BoldLines(const PrintedPage& page)
    {
        PrintedPage body;
        for (const PrintedItem& item : page.items)
            if (item.kind == PrintedItem::Text && item.bold) body.items.push_back(item);
        return body.Lines();
    }
    // A page with header and footer has six rules, four of them in the header; a count of 4
    // therefore tells that the footer is missing.
    static int Rules(const PrintedPage& page)
    {
        int n = 0;
        for (const PrintedItem& item : page.items) n += item.kind == PrintedItem::Rule;
        return n;
    }
};

// Rows on both sides of a page's end: 66 rows with the header fill one page and 67 need a second,
// as do 74 and 75 without it. At 12 points 100 rows split into 53 and 47.
TEST_F(PrintTest, PagesFollowTheLinesPerPage)
{
    // 756 points at 10 points: LH 10.1, N = 70 with the header (66 body
    // lines), 74 without; at 12 points: LH 12.12, N = 57 (53 body lines).
    struct Case {
        int rows, font;
        bool header;
        int pages, perPage;
    } cases[] = {
        {1, 10, true, 1, 66},   {66, 10, true, 1, 66},  {67, 10, true, 2, 66},
        {74, 10, false, 1, 74}, {75, 10, false, 2, 74}, {100, 12, true, 2, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + " font " + std::to_string(c.font));
        // The last argument is 5 with the header and 1 without. 756 / 10.1 is 74.85 lines; less 5
        // that is 69.85, expected as 70, and the header takes 4 of these, which leaves 66.
        EXPECT_EQ(Output::LinesPerPage(756, c.font, c.header ? 5 : 1) - (c.header ? 4 : 0), c.perPage);
        Fill(c.rows);
        t->settings.SetPrintFontHeight(c.font);
        PrintFromDialog(1, c.header);
        ASSERT_TRUE(doc && doc->ended);
        ASSERT_EQ(doc->pages.size(), size_t(c.pages));  // no empty sheet after the last page
        EXPECT_EQ(BoldLines(doc->pages[0]).size(), size_t(std::min(c.rows, c.perPage)));
        EXPECT_EQ(BoldLines(doc->pages.back()).back(), "row" + std::to_string(c.rows - 1));
        for (size_t p = 0; p < doc->pages.size(); ++p)
            EXPECT_EQ(Footer(doc->pages[p]), c.header ? "Page " + std::to_string(p + 1) : "");
        EXPECT_EQ(out.PrinterStatus(), "S");
    }
}

// Places are checked in line heights of 10.1 points on a page 576 wide, where a character at 10
// points takes 6.
TEST_F(PrintTest, HeaderAndFooterPlaces)
{
    Fill(3);
    PrintFromDialog(1, true);
    ASSERT_EQ(doc->pages.size(), 1u);
    const PrintedPage& page = doc->pages[0];
    // A float product, so the places derived from it are compared with a tolerance.
    const float lh = 10 * 1.01f;
    const int n = Output::LinesPerPage(756, 10, 5);
    std::vector<double> rules;
    for (const PrintedItem& item : page.items) {
        if (item.kind == PrintedItem::Rule) {
            rules.push_back(item.y);
            continue;
        }
        if (item.text == "Morvex - host") {
            // 13 characters take 78 points, so the caption starts at (576 - 78) / 2 = 249.
            EXPECT_NEAR(item.x, (576 - 0.6 * 10 * item.text.size()) / 2, 1e-6);  // centred
            EXPECT_NEAR(item.y, lh, 1e-4);
            EXPECT_FALSE(item.bold);
        } else if (item.text.find("AM") != std::string::npos || item.text.find("PM") != std::string::npos) {
            // The text's right end stands one line height inside the page, at 565.9.
            EXPECT_NEAR(item.x + 0.6 * 10 * item.text.size() + lh, 576, 1e-4);  // right aligned
        } else if (item.text == "row0") {
            EXPECT_NEAR(item.y, 4 * lh, 1e-4);
            EXPECT_EQ(item.x, 10);  // indented by the font size
            EXPECT_TRUE(item.bold);
            EXPECT_EQ(item.face, "Courier New");
        } else if (item.text == "Page 1") {
            EXPECT_NEAR(item.y, (n + 2) * lh, 1e-3);
            EXPECT_FALSE(item.bold);
        }
    }
    // Three double rules, the two lines of each a tenth of a line height apart: above and below
    // the header, and over the footer. The comparison goes by index, so the order of drawing
    // counts too.
    const double expected[] = {0.5, 0.6, 2.4, 2.5, n + 1.5, n + 1.6};
    ASSERT_EQ(rules.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(rules[i], expected[i] * lh, 1e-3);
}

// 100 rows make pages of 66 and 34 lines, so three copies give six pages, and an even index is the
// first page of a copy. Page numbers and rows start again with each copy.
TEST_F(PrintTest, CopiesAreNumberedFromOneWithTheSameDate)
{
    Fill(100);
    PrintFromDialog(3, true);
    ASSERT_EQ(doc->pages.size(), 6u);
    std::vector<std::string> dates;
    for (size_t p = 0; p < 6; ++p) {
        EXPECT_EQ(Footer(doc->pages[p]), p % 2 ? "Page 2" : "Page 1");
        // The top line is compared with that of the first page, so the copies have to agree even
        // if the clock moves on during the job.
        dates.push_back(doc->pages[p].Lines().front());
        EXPECT_EQ(dates.back(), dates.front());
        EXPECT_EQ(BoldLines(doc->pages[p]).front(), p % 2 ? "row66" : "row0");
    }
}

// 80 / 10.1 is 7.92, which less 5 is expected as 3 lines, fewer than the 4 the header takes. A
// body count of -1 would get nowhere, so each page still takes one row and three rows make three
// pages.
TEST_F(PrintTest, ShortPagesStillCarryOneBodyLine)
{
    pageHeight = 80;  // N = 3 with the header
    Fill(3);
    PrintFromDialog(1, true);
    ASSERT_EQ(doc->pages.size(), 3u);
    for (size_t p = 0; p < 3; ++p)
        EXPECT_EQ(BoldLines(doc->pages[p]), std::vector<std::string>{"row" + std::to_string(p)});
}

TEST_F(PrintTest, MaskedRuns)
{
    // Stars reach as far as the last letter of a masked run, with the blank between letters
    // covered and the blanks after it left alone. Some literals are split because a hex escape
    // takes in each hex digit that follows: "\x03" and "a" written together would be one
    // character.
    struct Case {
        std::string text, runs, printed;
    } cases[] = {
        // A six-column masked run holding two letters, a blank and a letter.
        {"xxAB C  yy", std::string("\x0a@\x02s\x06@\x02", 7), "xx****  yy"},
        {"xx      yy", std::string("\x0a@\x02S\x06@\x02", 7), "xx      yy"},  // blanks stay blanks
        {"abc", std::string("\x03" "a\x01", 3), "***"},                          // the last run reaches the end
        {"abcdef", std::string("\x06" "A\x03@\x03", 5), "abcdef"},               // inverse prints plain
        {"ab", std::string("\x0a@\x01S\x06", 5), "a*"},                          // text shorter than the run
        {"plain", "", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output::MaskRow(c.text, c.runs), c.printed) << c.text;
}

TEST_F(PrintTest, SelectionCuts)
{
    struct Case {
        // In stream mode, first blanks the columns before start and last drops those after end; a
        // row in the middle of a selection has neither and stays whole. In block mode both flags
        // are passed over, the two columns may come in either order, and end is inclusive.
        bool block, first, last;
        int start, end;
        std::string printed;
    } cases[] = {
        {false, true, true, 3, 7, "   34567"},  // one-row stream: columns 3 to 7 only
        {false, true, false, 3, 7, "   3456789abc"},
        {false, false, true, 3, 7, "01234567"},
        {false, false, false, 3, 7, "0123456789abc"},
        {false, true, true, -1, 1001, "0123456789abc"},
        {true, false, false, 2, 4, "  234"},
        {true, false, false, 4, 2, "  234"},  // dragged right to left
        {true, true, true, 20, 25, std::string(20, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output::CutSelection("0123456789abc", c.block, c.first, c.last, c.start, c.end), c.printed)
            << c.block << c.first << c.last << c.start << "," << c.end;

    // Printing a rectangle keeps every row's columns.
    Fill(5);
    // Rows 1 to 3 and columns 2 to 1, dragged backwards: of "row1" columns 1 and 2 stay and column
    // 0 turns blank, which gives " ow".
    mv::RawEdit(t->edit).SelectActive = true;
    mv::RawEdit(t->edit).SelectBlockMode = 1;
    mv::RawEdit(t->edit).SelectStartRow = 1;
    mv::RawEdit(t->edit).SelectEndRow = 3;
    mv::RawEdit(t->edit).SelectStartCol = 2;
    mv::RawEdit(t->edit).SelectEndCol = 1;
    PrintFromDialog(1, false, 3);
    EXPECT_EQ(BoldLines(doc->pages[0]), (std::vector<std::string>{" ow", " ow", " ow"}));
}

TEST_F(PrintTest, WindowRangeContinuesAtTheStartOfTheRing)
{
    Fill(400);  // the ring is full: rows 0..399
    // Ten screen rows from 395 take rows 395 to 399 and then 0 to 4, so index 4 is the last row of
    // the ring and index 5 its first.
    mv::RawMemory(t->mem).TopRow = 395;
    t->render.SetScreenRows(10);
    PrintFromDialog(1, false, 2);
    const auto lines = BoldLines(doc->pages[0]);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], "row399");
    EXPECT_EQ(lines[5], "row0");
    EXPECT_EQ(lines[9], "row4");
}

TEST_F(PrintTest, ControlCharactersComeFromThePrinterFace)
{
    Fill(1);
    // The length 6 is given because the text holds a zero byte, at which a plain literal would
    // end.
    mv::RawMemory(t->mem).TextBuf1[0] = std::string("A\x1b" "B\x0c\x00" "C", 6);
    PrintFromDialog(1, false);
    const PrintedPage& page = doc->pages[0];
    EXPECT_EQ(page.TextIn("Courier New"), "ABC");
    // 0x1b, 0x0c and 0x00 plus 0xe0 give 0xfb, 0xec and 0xe0. The zero byte is printed like the
    // others and does not end the row.
    EXPECT_EQ(page.TextIn("Morvex Printer"), std::string("\xfb\xec\xe0"));  // code + 224
    EXPECT_EQ(page.Lines().size(), 1u);  // all on one line
    // The runs follow each other across the line.
    double x = 0;
    // Starting from 0 works because the first run is already indented by the font size.
    for (const PrintedItem& item : page.items) {
        EXPECT_GT(item.x, x);
        x = item.x;
    }
}

// Sets each choice of the dialog to something that would show: four copies, a header, the
// selection, a cancelled dialog. The host's job uses none of them and leaves the range at 1.
TEST_F(PrintTest, HostPrintIsAllMemoryOneCopyWithoutHeader)
{
    Fill(3);
    out.SetPrintCopies(4);
    out.SetPrintHeader(true);
    mv::RawOutput(out).PrintRange = 3;
    t->settings.MarkDialogCancelled();  // a dialog was cancelled earlier
    out.PrintTerminalMemory(false);
    ASSERT_EQ(doc->pages.size(), 1u);
    EXPECT_EQ(doc->pages[0].Lines(), (std::vector<std::string>{"row0", "row1", "row2"}));
    EXPECT_EQ(out.PrintRange(), 1);
    EXPECT_EQ(out.PrinterStatus(), "S");
}

TEST_F(PrintTest, CancelOnTheSecondPageEndsWhatWasPrinted)
{
    Fill(200);
    // The mark is set while the job announces its second page. The 200 rows would need four pages,
    // so ending at two shows that the job looks at the mark again while it runs.
    out.HeadlessWindows().onPrintPage = [this](int page) {
        if (page == 2) t->settings.MarkDialogCancelled();
    };
    PrintFromDialog(1, true);
    ASSERT_TRUE(doc->ended);
    ASSERT_EQ(doc->pages.size(), 2u);
    EXPECT_EQ(Footer(doc->pages[1]), "");  // the unfinished page gets no footer
    // A cancelled job still reports "S"; LastPrintOutcome is what tells it from a finished one.
    EXPECT_EQ(out.PrinterStatus(), "S");
    EXPECT_EQ(out.LastPrintOutcome(), Output::PrintOutcome::Cancelled);
}

TEST_F(PrintTest, NothingToPrint)
{
    Fill(3);
    // Ranges 0 and 4 lie outside the three choices, and 0 copies means none here, whereas a file
    // printed with 0 copies comes out once. The job still opens a page, but without even the
    // header.
    for (auto [copies, range] : {std::pair{1, 0}, std::pair{1, 4}, std::pair{0, 1}}) {
        PrintFromDialog(copies, true, range);
        ASSERT_TRUE(doc->ended);
        EXPECT_TRUE(doc->pages[0].items.empty());
        EXPECT_EQ(out.PrinterStatus(), "S");
    }
}

TEST_F(PrintTest, PrinterFailuresGiveTheFailureStatusAndAMessage)
{
    // Every job, with no printer, a page that cannot be started, a text that
    // fails: "U", a message, never a success.
    const std::string file = t.home() + "/file.txt";
    std::string big;
    // 200 lines need several pages, so the jobs have enough text for the third drawn text to be
    // reached.
    for (int i = 0; i < 200; ++i) big += "line\r\n";
    mvtest::WriteFileBytes(file, big);
    Fill(200);
    struct Failure {
        bool begin;
        int newPage, text;
    } failures[] = {{true, 0, 0}, {false, 1, 0}, {false, 0, 3}};
    const std::function<void()> jobs[] = {
        [&] { PrintFromDialog(1, true); },
        [&] { out.PrintTerminalMemory(false); },
        [&] { out.PrintTermFile(file, 6); },
        [&] { out.PrintRecordModeFile(file, 9); },
    };
    for (const Failure& f : failures) {
        for (size_t j = 0; j < std::size(jobs); ++j) {
            // Index 2 is PrintTermFile; the other three jobs run with each of the three failures.
            if (f.text && j == 2) continue;  // a file's lines skip a failing character
            SCOPED_TRACE("job " + std::to_string(j) + " failure " + std::to_string(f.begin) +
                         std::to_string(f.newPage) + std::to_string(f.text));
            failBegin = f.begin;
            failNewPage = f.newPage;
            failDrawText = f.text;
            // Emptied before each job, so that the single message counted below is its own.
            t->platform.errorWindows.clear();
            // Put back to success, so that "U" has to come from this job and not from the one
            // before.
            mv::RawOutput(out).PrinterStatus = "S";
            jobs[j]();
            EXPECT_EQ(out.PrinterStatus(), "U");
            EXPECT_EQ(out.LastPrintOutcome(), Output::PrintOutcome::PrinterFailed);
            ASSERT_EQ(t->platform.errorWindows.size(), 1u);
            EXPECT_NE(t->platform.errorWindows[0].message.find("Printer error."), std::string::npos);
            // A job that failed has to give up its place, or the next one would be left waiting
            // behind it.
            EXPECT_FALSE(out.PrintJobRunning());
        }
    }
}

// The failure shows once the page has begun: the header with its four rules is there, but no body
// and no footer.
TEST_F(PrintTest, SelectionWithoutSelectionFails)
{
    Fill(3);
    t->edit.InitSelect();
    PrintFromDialog(1, true, 3);
    EXPECT_EQ(out.PrinterStatus(), "U");
    ASSERT_EQ(doc->pages.size(), 1u);
    EXPECT_TRUE(BoldLines(doc->pages[0]).empty());
    EXPECT_EQ(Rules(doc->pages[0]), 4);  // the header came out
}

TEST_F(PrintTest, BadFontHeightFromASettingsFileStillPrints)
{
    Fill(2);
    // A height of 0 would give a line no height at all; the text is expected at 4 points, the same
    // floor that DialogOKTakesTheBoxes meets with a typed 2.
    t->settings.SetPrintFontHeight(0);
    PrintFromDialog(1, false);
    EXPECT_EQ(out.PrinterStatus(), "S");
    EXPECT_EQ(doc->pages[0].items.front().points, 4);
}

// ---- Files ----------------------------------------------------------------------

TEST_F(PrintTest, FilePages)
{
    const std::string file = t.home() + "/log.txt";
    // The body lines under the header: 70 - 4 = 66.
    const int perPage = Output::LinesPerPage(756, 10, 5) - 4;
    // A full last page differs from display memory when there is a header: 66 lines of a file give
    // a second page with no body, where 66 memory rows give one. Without the header 74 lines stay
    // on one page.
    struct Case {
        std::string name;
        int lines;
        bool header;
        size_t pages;
    } cases[] = {
        {"empty, header", 0, true, 1},
        {"exactly full, header: one more page", perPage, true, 2},
        {"exactly full, no header: no empty sheet", Output::LinesPerPage(756, 10, 1), false, 1},
        {"ten lines", 10, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (int i = 0; i < c.lines; ++i) bytes += "L" + std::to_string(i) + "\r\n";
        mvtest::WriteFileBytes(file, bytes);
        out.SetPrintHeader(c.header);
        out.SetPrintCopies(0);  // never set: one copy
        out.PrintTermFile(file, 6);
        ASSERT_EQ(doc->pages.size(), c.pages);
        if (c.header) {
            EXPECT_EQ(Footer(doc->pages.back()), "Page " + std::to_string(c.pages));
        }
        EXPECT_EQ(out.PrinterStatus(), "S");
    }
    // The empty file: only header and footer.
    mvtest::WriteFileBytes(file, "");
    out.SetPrintHeader(true);
    out.PrintTermFile(file, 6);
    EXPECT_EQ(BoldLines(doc->pages[0]).size(), 0u);
    // Four rules of the header and two of the footer.
    EXPECT_EQ(Rules(doc->pages[0]), 6);
}

TEST_F(PrintTest, FileCopiesFormFeedsAndLineEnds)
{
    const std::string file = t.home() + "/log.txt";
    // CR LF and a lone CR end a line. A lone LF and the form feed are printed as characters, 0x0a
    // and 0x0c plus 0xe0, and the last line needs no line end.
    mvtest::WriteFileBytes(file, "one\r\ntwo\x0c" "x\r\nlone\nlf\rlast");
    out.SetPrintHeader(false);
    out.SetPrintCopies(3);
    out.PrintTermFile(file, 6);
    ASSERT_EQ(doc->pages.size(), 3u);  // each copy on its own page; the form feed starts none
    for (const PrintedPage& page : doc->pages) {
        EXPECT_EQ(page.Lines(), (std::vector<std::string>{"one", "two\xec" "x", "lone\xea" "lf", "last"}));
        EXPECT_EQ(page.TextIn("Morvex Printer"), "\xec\xea");
    }
}

TEST_F(PrintTest, MissingFileIsReportedAndFocusGoesBack)
{
    // A reference to the counter, so it shows the value after the job and not the one from here.
    const int& focused = out.HeadlessWindows().focusRequests;
    const std::string missing = t.home() + "/mvlog.txt";
    out.PrintTermFile(missing, 6);
    EXPECT_EQ(out.PrinterStatus(), "F");
    ASSERT_EQ(t->platform.errorWindows.size(), 1u);
    EXPECT_NE(t->platform.errorWindows[0].message.find("File not found."), std::string::npos);
    EXPECT_NE(t->platform.errorWindows[0].line.find("PrintFile"), std::string::npos);
    EXPECT_NE(t->platform.errorWindows[0].line.find(missing), std::string::npos);
    EXPECT_EQ(focused, 1);
    // The file is looked for before the printer is opened, so the status is "F" for the file and
    // not "U" for the printer.
    EXPECT_EQ(opened, 0);  // nothing went to the printer
}

TEST_F(PrintTest, RecordCapturePagesAtFormFeeds)
{
    const std::string file = t.home() + "/cap.txt";
    // A form feed ends the page and takes a line end right after it along: in the first case the
    // next CR LF gives the blank line above "h". A form feed with nothing more behind it starts no
    // page, while two in a row leave an empty one.
    struct Case {
        std::string name, bytes;
        std::vector<std::vector<std::string>> pages;
    } cases[] = {
        {"five lines", "abc\r\nde\x0c" "fg\r\n\x0c\r\n\r\nh\r\n", {{"abc", "de"}, {"fg"}, {"", "h"}}},
        {"ends with a form feed", "a\r\n\x0c\r\n", {{"a"}}},
        {"two form feeds: a blank sheet between", "a\x0c\x0c" "b\r\n", {{"a"}, {}, {"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::WriteFileBytes(file, c.bytes);
        out.SetPrintCopies(0);
        out.PrintRecordModeFile(file, 9);
        ASSERT_EQ(doc->pages.size(), c.pages.size());
        for (size_t p = 0; p < c.pages.size(); ++p) {
            EXPECT_EQ(doc->pages[p].Lines(), c.pages[p]);
            // Header and footer are not bold, so this also shows that the capture prints neither.
            for (const PrintedItem& item : doc->pages[p].items) EXPECT_TRUE(item.bold);
        }
        EXPECT_EQ(out.PrinterStatus(), "S");
    }
    // A full page is ended only when a further line comes.
    pageHeight = 4 * 10.1 + 1;  // N = 3
    mvtest::WriteFileBytes(file, "1\r\n2\r\n3\r\n");
    out.PrintRecordModeFile(file, 9);
    EXPECT_EQ(doc->pages.size(), 1u);
}

TEST_F(PrintTest, RecordCaptureMissingIsAFileFailure)
{
    out.PrintRecordModeFile(t.home() + "/none.txt", 9);
    EXPECT_EQ(out.PrinterStatus(), "F");
    ASSERT_EQ(t->platform.errorWindows.size(), 1u);
    EXPECT_NE(t->platform.errorWindows[0].line.find("PrintRecordModeFile"), std::string::npos);
}

// ---- The window's events during a job ------------------------------------------

TEST_F(PrintTest, TheWindowsEventsRunBetweenWholePagesOnly)
{
    // A job runs inside the work that asked for it (the receive poll for the
    // host's print and the record capture) and lets the window's events run
    // once a page: every time they run, the lines printed so far make whole
    // pages of the printout, and they run for each page.
    pageHeight = 6 * 10.1 + 1;  // 5 lines a page
    // At 5 lines a page 23 rows make five pages, the last of 3 lines, so both full and partly
    // filled pages are met.
    Fill(23);
    const std::string file = t.home() + "/log.txt";
    const std::string capture = t.home() + "/cap.txt";
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "L" + std::to_string(i) + "\r\n";
    mvtest::WriteFileBytes(file, lines);
    // The form feed cuts the first page after two lines; the 13 lines behind it make pages of 5, 5
    // and 3.
    mvtest::WriteFileBytes(capture, "a\r\nb\x0c" "c\r\n" + lines);
    struct Case {
        const char* name;
        std::function<void()> print;
    } const cases[] = {
        {"display memory for the host", [&] { out.PrintTerminalMemory(false); }},
        {"display memory, two copies", [&] { PrintFromDialog(2, false); }},
        {"a file, two copies",
         [&] {
             out.SetPrintHeader(false);
             out.SetPrintCopies(2);
             out.PrintTermFile(file, 6);
         }},
        {"the record capture, with a form feed", [&] {
             out.SetPrintCopies(0);
             out.PrintRecordModeFile(capture, 9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> printedWhenEventsRan;
        QTimer probe;
        // A timer with interval 0 fires whenever the event loop gets to run, so each entry it
        // records marks one moment at which the job let events through.
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            size_t printed = 0;
            if (doc)
                for (const PrintedPage& page : doc->pages) printed += page.Lines().size();
            printedWhenEventsRan.push_back(printed);
        });
        // Dropped before the timer starts, so that a tick before the printer opens counts 0 lines
        // and not those of the case before.
        doc.reset();
        probe.start();
        c.print();
        probe.stop();
        ASSERT_TRUE(doc && doc->ended);
        ASSERT_EQ(out.PrinterStatus(), "S");
        // The line counts at which one page ends and the next begins.
        std::set<size_t> pageEnds{0};
        size_t printed = 0;
        // Adds up the lines page by page: the 23 rows give 0, 5, 10, 15, 20 and 23. A count
        // between two of these would mean that events ran in the middle of a page.
        for (const PrintedPage& page : doc->pages) pageEnds.insert(printed += page.Lines().size());
        for (size_t n : printedWhenEventsRan)
            EXPECT_TRUE(pageEnds.count(n)) << "events ran with " << n << " lines printed, within a page";
        EXPECT_GE(printedWhenEventsRan.size(), doc->pages.size()) << "events ran for every page";
    }
}

// ---- One job at a time ----------------------------------------------------------

TEST_F(PrintTest, AJobAskedForWhileAnotherPrintsWaits)
{
    out.HeadlessWindows().openPrinter = nullptr;  // the recording default keeps every document
    Fill(3);
    const std::string log = out.LogFilePath();
    // The program's folders have to exist before the log can be written.
    t->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(log, "logged\r\n");
    // The hook also runs for the pages of the job that waited; without this mark those would ask
    // for further jobs.
    bool asked = false;
    out.HeadlessWindows().onPrintPage = [&](int) {
        if (asked) return;
        asked = true;
        out.PrintTermFile(log, 6);  // as when the log stops meanwhile
        EXPECT_EQ(out.PrintJobsWaiting(), 1u);
        mvtest::WriteFileBytes(log, "changed\r\n");  // a new log does not change what waits
        // Still one document: the request came back without opening a printer for the second job.
        EXPECT_EQ(out.HeadlessWindows().PrintedDocuments.size(), 1u);
        // A file that is not there has nothing to hold: no temporary name for it.
        const int numbers = t->shell.Files().TempFileCount();
        out.PrintTermFile(t.home() + "/missing.txt", 6);
        EXPECT_EQ(t->shell.Files().TempFileCount(), numbers);
    };
    PrintFromDialog(1, false);
    // The first job's call returns after the waiting one has printed too, so both documents are
    // there; the missing file added none.
    ASSERT_EQ(out.HeadlessWindows().PrintedDocuments.size(), 2u);
    EXPECT_EQ(out.HeadlessWindows().PrintedDocuments[0]->pages[0].Lines().front(), "row0");
    // The text as it was when the job was asked for, not the "changed" written while it waited.
    EXPECT_EQ(out.HeadlessWindows().PrintedDocuments[1]->pages[0].Lines(), std::vector<std::string>{"logged"});
    EXPECT_FALSE(out.PrintJobRunning());
    EXPECT_EQ(out.PrintJobsWaiting(), 0u);
    // The copy the job waited under went once it had printed.
    for (const auto& e : std::filesystem::directory_iterator(t->shell.Files().ProgramPath("temp")))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// ---- The print dialog's boxes and OK ------------------------------------------------

TEST_F(PrintTest, DialogBoxLimits)
{
    // Text that is no number, or empty, gives the lower limit. A row of digits too long for an
    // integer gives the upper one and must not wrap round.
    struct Case {
        std::string text;
        int lo, hi;
        std::string shown;
    } cases[] = {
        {"150", 1, 99, "99"},     {"99", 1, 99, "99"},   {"0", 1, 99, "1"},  {"", 1, 99, "1"},
        {"abc", 1, 99, "1"},      {"100000", 1, 24, "24"}, {"2", 1, 24, "2"}, {"12", 1, 24, "12"},
        {"99999999999999999999999", 1, 24, "24"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output::LimitBoxText(c.text, c.lo, c.hi), c.shown) << c.text;
}

TEST_F(PrintTest, DialogOKTakesTheBoxes)
{
    Fill(2);
    // The click prints as well as storing the values: two rows fit on one page, and two copies
    // make the two pages counted below. A font size of 2 is stored as 4.
    out.PrintOK_Click("2.5", "2", 2, true);
    EXPECT_EQ(out.PrintCopies(), 2);  // halves to even
    EXPECT_EQ(t->settings.PrintFontHeight(), 4);
    EXPECT_EQ(out.PrintRange(), 2);
    EXPECT_TRUE(out.PrintHeaderFlag());
    EXPECT_EQ(doc->pages.size(), 2u);
    EXPECT_EQ(doc->pages[0].items.front().points, 4);
    // 3.5 goes up to 4 where 2.5 went down to 2, which tells halves to even from plain cutting off
    // or rounding up.
    out.PrintOK_Click("3.5", "12", 1, false);
    EXPECT_EQ(out.PrintCopies(), 4);
}

TEST(PrintDateTime, Formats)
{
    // The day has no leading zero, while hour and minute take two digits. Hour 0 is written 12 AM
    // and hour 12 is 12 PM, so a plain remainder by 12 would not do.
    EXPECT_EQ(Output::PrintDateText(2026, 12, 4), "Dec 4 2026");
    EXPECT_EQ(Output::PrintDateText(2027, 1, 15), "Jan 15 2027");
    EXPECT_EQ(Output::PrintTimeText(21, 5), "09:05 PM");
    EXPECT_EQ(Output::PrintTimeText(0, 0), "12:00 AM");
    EXPECT_EQ(Output::PrintTimeText(12, 30), "12:30 PM");
}

} // namespace
