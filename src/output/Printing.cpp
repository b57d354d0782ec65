// Printing: display memory (all of it, the window's rows or the selection),
// text files and the record capture, on pages with an optional header and
// footer, one job at a time. The printer comes from Output::Windows().

#include "output/Output.h"
#include "display/DisplayMemory.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace mv {

namespace {

const char* const kBodyFace = "Courier New";
const char* const kControlFace = "Morvex Printer";
constexpr int kPrinterError = 482;

// The font size every job uses: the dialog never sets less than 4 points,
// and a settings file that holds less would leave no line pitch.
int JobFontHeight(const Settings& choices)
{
    return std::max(4, choices.PrintFontHeight());
}

std::string TrimRight(std::string s)
{
    // Only spaces go; tabs and control characters stay. A string of nothing but spaces becomes
    // empty, as the erase then starts at 0.
    const auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

struct Stamp {
    std::string date, time;
};

// Each job takes the stamp once, before its first page, so all its pages carry the same date and
// time.
Stamp Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {Output::PrintDateText(now.date().year(), now.date().month(), now.date().day()),
            Output::PrintTimeText(now.time().hour(), now.time().minute())};
}

// One page layout: the line pitch and the lines of a page.
struct Layout {
    float lineHeight;
    // The line index at which the body stops, not a count of body lines: with a header the body
    // starts at index 4.
    int lines;
};

Layout PageLayout(PrintSurface& p, int fontHeight, bool header)
{
    const float lh = static_cast<float>(fontHeight) * 1.01f;
    return {lh, Output::LinesPerPage(p.Height(), fontHeight, header ? 5 : 1)};
}

// Header: two double rules around the caption, the date and the time.
void PrintHeader(PrintSurface& p, float lh, const std::string& caption, const Stamp& stamp)
{
    const double w = p.Width();
    p.DrawRule(0.5 * lh);
    p.DrawRule(0.6 * lh);
    p.DrawText((w - p.TextWidth(caption)) / 2, lh, caption);
    p.DrawText(lh, lh, stamp.date);
    p.DrawText(w - p.TextWidth(stamp.time) - lh, lh, stamp.time);
    p.DrawRule(2.4 * lh);
    p.DrawRule(2.5 * lh);
}

// A page's start: the header when there is one, then bold body text. The
// first body line (below the header).
int StartPage(PrintSurface& p, float lh, bool header, const std::string& caption, const Stamp& stamp)
{
    int line = 0;
    if (header) {
        PrintHeader(p, lh, caption, stamp);
        line = 4;
    }
    // The header above is in regular weight, because the job's first SetFont and each footer leave
    // bold off; only the body turns bold.
    p.SetBold(true);
    return line;
}

// Footer: a double rule and the page number, centred.
void PrintFooter(PrintSurface& p, float lh, int lines, int page, int fontHeight)
{
    // The last body line may have left the control face set, and the body is bold, so face and
    // weight are both chosen afresh.
    p.SetFont(kBodyFace, fontHeight, false);
    p.DrawRule((lines + 1.5) * lh);
    p.DrawRule((lines + 1.6) * lh);
    const std::string text = "Page " + std::to_string(page);
    p.DrawText((p.Width() - p.TextWidth(text)) / 2, (lines + 2) * lh, text);
}

// One line at y from the indent: printable characters in the body face, the
// control characters as code + 224 in the printer face. The weight stays as
// the caller set it.
void PrintLineTwoFonts(PrintSurface& p, const std::string& line, double y, int fontHeight)
{
    // The indent is one font size, 10 points at size 10. Each run is then placed after the
    // measured width of those before it.
    double x = fontHeight;
    size_t i = 0;
    while (i < line.size()) {
        // A run is the longest stretch of one kind. "AB", code 27, "C" gives three runs: "AB" in
        // the body face, 27 + 224 = 251 in the printer face, "C" in the body face again.
        const bool control = static_cast<unsigned char>(line[i]) < 32;
        size_t j = i;
        std::string run;
        while (j < line.size() && (static_cast<unsigned char>(line[j]) < 32) == control) {
            run += control ? static_cast<char>(static_cast<unsigned char>(line[j]) + 224) : line[j];
            ++j;
        }
        const char* face = control ? kControlFace : kBodyFace;
        if (p.Face() != face)
            p.SetFont(face, fontHeight, p.Bold());
        p.DrawText(x, y, run);
        x += p.TextWidth(run);
        i = j;
    }
    // An empty line draws nothing and so does not start an owed page: without a header, a last
    // page of empty lines alone never comes out as a sheet.
    if (line.empty() && p.Face() != kBodyFace)
        p.SetFont(kBodyFace, fontHeight, p.Bold());
}

// Reads a text file line by line: a line ends at CR or CR LF (a lone LF stays).
class LineReader {
public:
    ~LineReader() { Close(); }
    int Open(const std::string& path)
    {
        // Opening again closes the earlier handle and starts at the first byte; the jobs use this
        // to read the file anew for each copy.
        Close();
        fp_ = std::fopen(path.c_str(), "rb");
        return fp_ ? 0 : ErrorReports::ErrorNumberFromErrno(errno, path);
    }
    void Close()
    {
        if (fp_) std::fclose(fp_);
        fp_ = nullptr;
    }
    // 0 a line, 62 the end of the file, 57 a read failure.
    int Next(std::string& line)
    {
        // Needs an open file. The bytes "ab", CR, LF, "cd", LF, "ef" give two lines: "ab", then
        // "cd" and "ef" with the LF still between them. A last line without CR is returned with 0,
        // and the call after it gives 62.
        line.clear();
        int c = std::getc(fp_);
        if (c == EOF)
            return std::ferror(fp_) ? 57 : 62;
        while (c != EOF && c != '\r') {
            line.push_back(static_cast<char>(c));
            c = std::getc(fp_);
        }
        if (c == '\r') {
            // One character past the CR is read: an LF belongs to the line end and is dropped,
            // while any other goes back as the start of the next line.
            const int next = std::getc(fp_);
            if (next != '\n' && next != EOF)
                std::ungetc(next, fp_);
        }
        return std::ferror(fp_) ? 57 : 0;
    }
    bool AtEnd()
    {
        const int c = std::getc(fp_);
        if (c == EOF)
            return true;
        std::ungetc(c, fp_);
        return false;
    }

private:
    std::FILE* fp_ = nullptr;
};

} // namespace

Output::Output(Platform& platform) : platform_(platform) {}

// ---- Helpers -------------------------------------------------------------------

std::string Output::PrintDateText(int year, int month, int day)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // (month + 11) % 12 turns 1 into 0 and 12 into 11, and keeps the index inside the table for a
    // month of 0 too.
    return std::string(kMonths[(month + 11) % 12]) + " " + std::to_string(day) + " " + std::to_string(year);
}

std::string Output::PrintTimeText(int hour, int minute)
{
    char buf[16];
    // Hours 0 and 12 both print as 12: 0:05 becomes "12:05 AM" and 13:05 becomes "01:05 PM".
    std::snprintf(buf, sizeof buf, "%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? "AM" : "PM");
    return buf;
}

// The pitch is 1 percent more than the font size. With 756 points and size 10 it is 10.1, and 756
// / 10.1 = 74.85: less 5 reserved lines that rounds to 70, less 1 to 74. PageLayout reserves 5
// when there is a header and footer, otherwise 1.
int Output::LinesPerPage(double height, int fontHeight, int reserved)
{
    const float lh = static_cast<float>(fontHeight) * 1.01f;
    return static_cast<int>(std::nearbyint(static_cast<float>(height) / lh - static_cast<float>(reserved)));
}

// Puts asterisks over the runs of a row whose code is 'S' or from 'a' up. After a first byte that
// is skipped, runs holds pairs of a code and a length, and the runs follow each other from column
// 0. Example: "PIN 1234  " with the pairs 'A' 4 and 'S' 6 keeps columns 0 to 3 and gives "PIN ****
// ".
std::string Output::MaskRow(const std::string& text, const std::string& runs)
{
    std::string out = text;
    const long size = static_cast<long>(text.size());
    long c = 0;
    for (size_t i = 1; i + 1 < runs.size(); i += 2) {
        const char code = runs[i];
        long length = static_cast<unsigned char>(runs[i + 1]);
        if (i + 3 >= runs.size())
            length = std::max(0L, size - c);  // the last run reaches to the end of the row
        if ((code == 'S' || code >= 'a') && c < size) {
            const long span = std::min(length, size - c);
            const std::string trimmed = TrimRight(text.substr(static_cast<size_t>(c), static_cast<size_t>(span)));
            if (!trimmed.empty()) {
                // Asterisks reach only to the last character that is not a space; the rest of the
                // run is filled with spaces, so later columns do not move.
                std::string repl(trimmed.size(), '*');
                repl.resize(static_cast<size_t>(length), ' ');
                out.replace(static_cast<size_t>(c), static_cast<size_t>(span), repl.substr(0, static_cast<size_t>(span)));
            }
        }
        c += length;
    }
    return out;
}

// Keeps the selected part of one row. A block cuts the same columns from each row, whichever
// corner it was started from; otherwise only the first row is cut on the left and only the last on
// the right, and rows between stay whole. The left part is blanked, not removed, to keep columns
// in place: "abcdefghij" as the only row, from column 4 to 6, gives four spaces and "efg".
std::string Output::CutSelection(const std::string& text, bool block, bool firstRow, bool lastRow, int startCol,
                                 int endCol)
{
    const int left = block ? std::min(startCol, endCol) : startCol;
    const int right = block ? std::max(startCol, endCol) : endCol;
    const int s = std::max(0, left);
    std::string t = text;
    auto blankLeft = [&] {
        if (s <= 0) return;
        if (static_cast<int>(t.size()) < s) t = std::string(static_cast<size_t>(s), ' ');
        else t.replace(0, static_cast<size_t>(s), std::string(static_cast<size_t>(s), ' '));
    };
    auto cutRight = [&] {
        // The right column is itself kept, hence right + 1; the value 1001 leaves the right side
        // uncut.
        if (right != 1001 && right + 1 < static_cast<int>(t.size()))
            t.resize(static_cast<size_t>(std::max(0, right + 1)));
    };
    if (block) {
        if (lastRow && !firstRow) { blankLeft(); cutRight(); }
        else { cutRight(); blankLeft(); }
    } else {
        if (firstRow) blankLeft();
        if (lastRow) cutRight();
    }
    return t;
}

// ---- Jobs -------------------------------------------------------------------------

void Output::RunPrintJob(std::function<void()> job)
{
    // A job lets events run between pages, and those may ask for another print. Such a request
    // only joins the queue and returns at once; the outermost call runs it after the current job,
    // in order of arrival. The flag stays set until the queue is empty. Jobs must therefore own
    // what they use, as their caller may be gone by then.
    if (printJobRunning_) {
        printQueue_.push_back(std::move(job));
        return;
    }
    printJobRunning_ = true;
    job();
    while (!printQueue_.empty()) {
        // Taken off the queue before it runs, because a job may itself cause new entries to be
        // added.
        auto next = std::move(printQueue_.front());
        printQueue_.pop_front();
        next();
    }
    printJobRunning_ = false;
}


// True when the dialog's cancel flag is set. A print asked for during these events is queued by
// RunPrintJob, so pages of two jobs do not mix.
bool Output::BetweenPages()
{
    // A job runs inside the work that asked for it (the receive poll, a key,
    // the print dialog): the window repaints and the print dialog's Cancel
    // is read here, once a page, never within one.
    platform_.LetEventsRun();
    return links_.choices->DialogCancelled();
}

// The printer must still exist here, as its name and error number are read; it is null when none
// could be opened.
void Output::PrinterFailed(const std::string& ProcName, const PrintSurface* printer)
{
    printerStatus_ = "U";
    lastPrintOutcome_ = PrintOutcome::PrinterFailed;
    // The cause, where the printer knows it, in place of the printer error.
    const int err = printer ? printer->FailureError() : 0;
    links_.shell->Errors().ReportError(ProcName, err != 0 ? err : kPrinterError,
                                       printer ? printer->Name() : std::string("no printer"));
}

// A file printed later must not change meanwhile: a copy (or, for a capture
// that is deleted after printing, the file itself) is kept under a temporary name.
std::string Output::HoldForQueue(const std::string& path, bool move)
{
    namespace fs = std::filesystem;
    // No file, nothing to hold: no name is spent on it.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return path;
    // Where no file could be held, path itself is returned; callers compare the two names to learn
    // whether there is a held file to delete.
    std::string held;
    if (links_.shell->Files().MakeTempFileName("PRT", held) == 0 || held.empty())
        return path;
    if (move)
        fs::rename(path, held, ec);
    else
        fs::copy_file(path, held, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        return held;
    // The name goes with its file, free for the next one.
    fs::remove(held, ec);
    return path;
}

void Output::PrintTerminalMemory(bool FromDialog)
{
    printRequests_.push_back(std::string("memory ") + (FromDialog ? "dialog" : "all"));
    RunPrintJob([this, FromDialog] { PrintTerminalMemoryNow(FromDialog); });
}

// Prints the rows from first to last, wrapping at the end of the buffer, once per copy and all in
// one document. It reads the choices that PrintOK_Click stored, and leaves its result in
// printerStatus_ and lastPrintOutcome_.
void Output::PrintTerminalMemoryNow(bool FromDialog)
{
    Settings& st = *links_.choices;
    DisplayMemory& m = *links_.mem;
    bool header = printHeaderFlag_;
    int copies = printCopies_;
    // Outside the dialog the whole memory is printed once, without a header. Header and copies are
    // changed only in the local variables, but printRange_ itself is set, because rowText tests
    // it. A cancel left from an earlier job would otherwise stop this one at its first page.
    if (!FromDialog) {
        header = false;
        copies = 1;
        printRange_ = 1;
        st.ClearDialogCancelled();
    }
    const Stamp stamp = Now();

    int first = 0, last = -1;
    switch (printRange_) {
    case 1: first = m.FirstRow(); last = m.LastRow(); break;
    case 2:
        first = m.TopRow();
        last = m.TopRow() + links_.picture->ScreenRows() - 1;
        // The window may run over the end of the buffer. With MaxRow 999, TopRow 990 and 24 screen
        // rows, last is 1013, which becomes 13: rows 990 to 999, then 0 to 13.
        if (last > m.MaxRow()) last -= m.MaxRow() + 1;
        break;
    case 3: first = links_.selection->SelectStartRow(); last = links_.selection->SelectEndRow(); break;
    // With no copies the loop below is skipped, so first and last are not used.
    default: copies = 0; break;
    }

    auto printer = Windows().OpenPrinter();
    if (!printer || !printer->Begin()) {
        PrinterFailed("PrintTerminalMemory", printer.get());
        return;
    }
    const auto validRow = [&](int row) { return row >= 0 && row <= m.MaxRow() && row < static_cast<int>(m.TextBuf1().size()); };
    const auto rowText = [&](int row) {
        std::string text = TrimRight(m.TextBuf1()[static_cast<size_t>(row)]);
        // Masking comes before the cut: MaskRow puts asterisks over leading spaces of a run, so
        // columns blanked by CutSelection would otherwise be printed as asterisks.
        if (row < static_cast<int>(m.CntlBuf().size()))
            text = MaskRow(text, m.CntlBuf()[static_cast<size_t>(row)]);
        if (printRange_ == 3) {
            const Edit& e = *links_.selection;
            text = CutSelection(text, e.SelectBlockMode() == 1, row == first, row == last, e.SelectStartCol(),
                                e.SelectEndCol());
        }
        return text;
    };

    enum { Done, Cancelled, Failed } result = Done;
    for (; copies > 0 && result == Done; --copies) {
        const int fh = JobFontHeight(*links_.choices);
        printer->SetFont(kBodyFace, fh, false);
        const Layout lay = PageLayout(*printer, fh, header);
        int row = first;
        int page = 0;
        bool copyDone = false;
        while (!copyDone && result == Done) {
            ++page;
            if (FromDialog) Windows().ShowPrintPage(page);
            int line = StartPage(*printer, lay.lineHeight, header, links_.shell->TerminalCaption(), stamp);
            // Stopping here leaves the pages already drawn in the document, and End below still
            // sends them to the printer.
            if (BetweenPages()) { result = Cancelled; break; }
            do {
                if (!validRow(row)) { result = Failed; break; }
                PrintLineTwoFonts(*printer, rowText(row), line * lay.lineHeight, fh);
                if (printer->Failed()) { result = Failed; break; }
                // Tested before the row moves on, so a range of one row prints once. The step from
                // MaxRow to 0 lets first lie above last.
                if (row == last) { copyDone = true; break; }
                row = row >= m.MaxRow() ? 0 : row + 1;
                ++line;
            } while (line < lay.lines);
            if (result != Done) break;
            if (header) PrintFooter(*printer, lay.lineHeight, lay.lines, page, fh);
            // The last page is ended too: another copy then begins on a new sheet, and with no
            // further copy End drops the owed page.
            if (!printer->EndPage() || printer->Failed()) result = Failed;
        }
    }
    if (result == Failed) {
        printer->End();
        PrinterFailed("PrintTerminalMemory", printer.get());
        return;
    }
    if (!printer->End()) {
        PrinterFailed("PrintTerminalMemory", printer.get());
        return;
    }
    // A cancelled job leaves "S" as well; only lastPrintOutcome_ tells it from a printed one.
    printerStatus_ = "S";
    lastPrintOutcome_ = result == Cancelled ? PrintOutcome::Cancelled : PrintOutcome::Printed;
}

void Output::PrintTermFile(const std::string& FileName, int FileNumber)
{
    printRequests_.push_back("file " + FileName);
    // While another job runs, this one has to wait, so the file is copied now. Otherwise it prints
    // at once under its own name, path equals FileName, and the job deletes nothing.
    const std::string path = printJobRunning_ ? HoldForQueue(FileName, false) : FileName;
    RunPrintJob([this, path, held = path != FileName] {
        links_.choices->ClearDialogCancelled();
        PrintFileNow(path);
        Windows().FocusTerminal();
        // The copy held for the queue goes once it has printed.
        if (held && lastPrintOutcome_ == PrintOutcome::Printed) std::remove(path.c_str());
    });
}

// Returns the name of the copy, or an empty string when none could be made. The caller passes the
// name on to PrintHeldFile, which then looks after the file.
std::string Output::HoldForPrint(const std::string& FileName)
{
    const std::string held = HoldForQueue(FileName, false);
    return held == FileName ? std::string() : held;
}

// Takes over a file made by HoldForPrint. It is deleted only after a complete print; when the job
// is cancelled or fails, the file stays on disk.
void Output::PrintHeldFile(const std::string& HeldName, int FileNumber)
{
    printRequests_.push_back("file " + HeldName);
    RunPrintJob([this, HeldName] {
        links_.choices->ClearDialogCancelled();
        PrintFileNow(HeldName);
        Windows().FocusTerminal();
        if (lastPrintOutcome_ == PrintOutcome::Printed) std::remove(HeldName.c_str());
    });
}

// No copy is held here: a queued job opens FileName only when its turn comes, so the file must
// stay in place until then.
void Output::PrintFile(const std::string& FileName, int FileNumber)
{
    printRequests_.push_back("file " + FileName);
    RunPrintJob([this, FileName] { PrintFileNow(FileName); });
}

// Prints the file line by line, at least one copy whatever printCopies_ holds, since the count is
// tested after each copy. Long lines are not broken. A failure of the file and one of the printer
// are reported apart, as PrintOutcome::FileFailed and PrintOutcome::PrinterFailed.
void Output::PrintFileNow(const std::string& FileName)
{
    Settings& st = *links_.choices;
    LineReader file;
    auto fileFailed = [&](int err) {
        links_.shell->Errors().ReportError("PrintFile", err, FileName);
        printerStatus_ = "F";
        lastPrintOutcome_ = PrintOutcome::FileFailed;
    };
    // This first opening is a test: a file that cannot be opened is reported before a printer is
    // asked for. Each copy opens it again.
    if (int err = file.Open(FileName); err != 0) {
        fileFailed(err);
        return;
    }
    auto printer = Windows().OpenPrinter();
    if (!printer || !printer->Begin()) {
        PrinterFailed("PrintFile", printer.get());
        return;
    }
    int copies = printCopies_;
    const Stamp stamp = Now();
    enum { Done, Cancelled, Failed, ReadFailed } result = Done;
    int readError = 0;
    do {
        // PrintTermFile and PrintHeldFile clear this flag before they come here, so it holds only
        // a cancel made since.
        if (st.DialogCancelled()) { result = Cancelled; break; }
        if (int err = file.Open(FileName); err != 0) { result = ReadFailed; readError = err; break; }
        int page = 0;
        const int fh = JobFontHeight(*links_.choices);
        printer->SetFont(kBodyFace, fh, false);
        const bool header = printHeaderFlag_;
        const Layout lay = PageLayout(*printer, fh, header);
        bool atEnd = false;
        while (!atEnd && result == Done) {
            ++page;
            int line = StartPage(*printer, lay.lineHeight, header, links_.shell->TerminalCaption(), stamp);
            if (BetweenPages()) { result = Cancelled; break; }
            do {
                std::string text;
                const int err = file.Next(text);
                // The end of the file leaves result at Done, so the last page still gets its
                // footer and its page end.
                if (err == 62) { atEnd = true; break; }
                if (err != 0) { result = ReadFailed; readError = err; break; }
                PrintLineTwoFonts(*printer, text, line * lay.lineHeight, fh);
                ++line;
            } while (line < lay.lines);
            if (result != Done) break;
            if (header) PrintFooter(*printer, lay.lineHeight, lay.lines, page, fh);
            if (!printer->EndPage() || printer->Failed()) result = Failed;
        }
    } while (result == Done && --copies > 0);
    file.Close();

    // The document is ended whatever happened, so pages finished before a cancel or a read failure
    // still go to the printer.
    const bool ended = printer->End();
    if (result == ReadFailed) {
        fileFailed(readError);
    } else if (result == Failed || !ended) {
        PrinterFailed("PrintFile", printer.get());
    } else {
        printerStatus_ = "S";
        lastPrintOutcome_ = result == Cancelled ? PrintOutcome::Cancelled : PrintOutcome::Printed;
    }
}

void Output::PrintRecordModeFile(const std::string& FileName, int FileNumber)
{
    printRequests_.push_back("record " + FileName);
    RunPrintJob([this, FileName] { PrintRecordModeFileNow(FileName); });
}

// Prints a record capture in bold without header or footer, and starts a new page at each form
// feed in the text. At least one copy is made, even when printCopies_ is 0 or less. The outcome is
// returned as well as stored.
Output::PrintOutcome Output::PrintRecordModeFileNow(const std::string& FileName)
{
    Settings& st = *links_.choices;
    st.ClearDialogCancelled();
    int copies = printCopies_ <= 0 ? 1 : printCopies_;
    std::unique_ptr<PrintSurface> printer;
    LineReader file;
    enum { Done, Cancelled, Failed, OpenFailed } result = Done;
    while (copies > 0 && result == Done) {
        if (int err = file.Open(FileName); err != 0) {
            links_.shell->Errors().ReportError("PrintRecordModeFile", err, FileName);
            result = OpenFailed;
            break;
        }
        // Opened once, on the first copy and only after the file has opened; later copies go on in
        // the same document.
        if (!printer) {
            printer = Windows().OpenPrinter();
            if (!printer || !printer->Begin()) { result = Failed; break; }
        }
        const int fh = JobFontHeight(*links_.choices);
        printer->SetFont(kBodyFace, fh, true);
        const Layout lay = PageLayout(*printer, fh, false);
        int line = 0;
        // Ends the page; the next one starts after the window's events.
        auto nextPage = [&] {
            if (!printer->EndPage()) { result = Failed; return false; }
            line = 0;
            if (BetweenPages()) { result = Cancelled; return false; }
            return true;
        };
        // Prints one text, ending the page first when it is full.
        auto printText = [&](const std::string& text) {
            // The page is ended before a text that no longer fits, not after the last one that
            // does, so a text that just fills a page starts no further one.
            if (line >= lay.lines && !nextPage()) return false;
            printer->DrawText(fh, line * lay.lineHeight, text);
            if (printer->Failed()) { result = Failed; return false; }
            ++line;
            return true;
        };
        if (BetweenPages()) result = Cancelled;
        while (result == Done && !file.AtEnd()) {
            std::string text;
            file.Next(text);
            if (text.find('\f') == std::string::npos) {
                printText(text);
                continue;
            }
            // "ab", form feed, "cd" prints "ab", ends the page and leaves "cd" for the next one. A
            // form feed at the start prints nothing first, so two in a row leave a blank sheet
            // when more text follows.
            for (auto p = text.find('\f'); p != std::string::npos && result == Done; p = text.find('\f')) {
                if (p > 0 && !printText(text.substr(0, p))) break;
                text.erase(0, p + 1);
                if (!nextPage()) break;
            }
            if (result == Done && !text.empty()) printText(text);
        }
        if (result == Done && !printer->EndPage()) result = Failed;
        file.Close();
        --copies;
    }
    file.Close();
    // There is no printer when the file failed to open on the first copy; the switch looks at
    // ended only for jobs that were done or cancelled.
    const bool ended = printer ? printer->End() : false;
    switch (result) {
    case OpenFailed:
        printerStatus_ = "F";
        lastPrintOutcome_ = PrintOutcome::FileFailed;
        break;
    case Failed:
        PrinterFailed("PrintRecordModeFile", printer.get());
        break;
    default:
        if (!ended) {
            PrinterFailed("PrintRecordModeFile", printer.get());
            break;
        }
        printerStatus_ = "S";
        lastPrintOutcome_ = result == Cancelled ? PrintOutcome::Cancelled : PrintOutcome::Printed;
    }
    return lastPrintOutcome_;
}

// ---- The print dialog's commands ------------------------------------------------

std::string Output::LimitBoxText(const std::string& text, int lo, int hi)
{
    // The number at the start of the text (0 when none); any value above hi,
    // however many digits, becomes hi.
    size_t digits = 0;
    while (digits < text.size() && text[digits] == ' ') ++digits;
    long long value = 0;
    bool big = false;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        if (value > hi) big = true;
        // Once above hi the value is held at hi + 1, so a long row of digits cannot overflow it.
        // With hi 99, "1000" goes 1, 10, 100, 100 and returns "99"; text within the limits comes
        // back as typed.
        if (big) value = hi + 1;
        ++digits;
    }
    if (value < lo) return std::to_string(lo);
    if (value > hi) return std::to_string(hi);
    return text;
}

void Output::PrintOK_Click(const std::string& copiesText, const std::string& fontText, int range, bool header)
{
    const double copies = std::atof(copiesText.c_str());
    // Rounds to the nearest whole number, halves to the even one: "2.5" gives 2 and "3.5" gives 4.
    // Text without a number gives 0, and then no copy is printed.
    printCopies_ = static_cast<int>(std::nearbyint(copies));
    int font = std::atoi(fontText.c_str());
    links_.choices->SetPrintFontHeight(std::max(4, font));
    printRange_ = range;
    printHeaderFlag_ = header;
    // PrintTerminalMemory(true) does not clear the flag itself, so this has to come first, as must
    // the choices stored above, which the job reads from the members.
    links_.choices->ClearDialogCancelled();
    PrintTerminalMemory(true);
}

namespace {
// Ends an extended-character entry and repaints the whole terminal picture.
void FullRepaint(const Output::Links& links)
{
    if (links.keyboard->ExtendCharState() > 0) links.keyboard->TurnOffExtendCharMode();
    links.mem->MarkScreenChanged();
    links.mem->MarkAllRowsChanged();
    links.picture->ResetBlinkPhase();
    links.picture->RequestRepaint();
}
} // namespace

void Output::Print1_Click()
{
    // The screen is repainted before the modal dialog opens and again once it has closed; the
    // focus goes back to the terminal last.
    FullRepaint(links_);
    Windows().ShowPrintDialog();
    FullRepaint(links_);
    Windows().FocusTerminal();
}

void Output::PrinterSetup_Click()
{
    FullRepaint(links_);
    Windows().ShowPrinterSetup();
    Windows().FocusTerminal();
}

} // namespace mv
