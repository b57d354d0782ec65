// Printing through a high-resolution QPrinter into PDF files, read back with
// pdfinfo and pdftotext: page counts, headers, copies, masking, selection
// columns, control glyphs and the record capture's form feeds.
#include "output/OutputTestAccess.h"
#include "output/gui/OutputWindows.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "shell/Fonts.h"
#include "support/FileSizeLimit.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <filesystem>

using mv::Output;

namespace {

// Runs a poppler tool; "" when it cannot run.
std::string RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().toStdString();
}

class PdfPrintTest : public ::testing::Test {
protected:
    mvtest::TestApp t{400};
    Output& out = t->output;
    std::string pdf;
    double height = 0;  // the printable height in points

    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        static const bool fonts = mv::RegisterTerminalFonts(MORVEX_BUILD_DIR) == -1;
        ASSERT_TRUE(fonts) << "the program's fonts are built into " MORVEX_BUILD_DIR "/fonts";
        pdf = t.home() + "/out.pdf";
        height = mv::OpenSystemPrinter({}, pdf)->Height();
        out.HeadlessWindows().openPrinter = [this] { return mv::OpenSystemPrinter({}, pdf); };
        t->settings.SetPrintFontHeight(10);
        t->shell.SetTerminalCaption("Morvex PDF");
    }

    void Fill(int n)
    {
        for (int r = 0; r < n; ++r) {
            mv::RawMemory(t->mem).TextBuf1[size_t(r)] = "row" + std::to_string(r);
            mv::RawMemory(t->mem).CntlBuf[size_t(r)].clear();
        }
        mv::RawMemory(t->mem).FirstRow = 0;
        mv::RawMemory(t->mem).LastRow = n - 1;
    }

    int Pages()
    {
        const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    std::string PageText(int page)
    {
        return RunTool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page),
                                 QString::fromStdString(pdf), "-"});
    }
};

TEST_F(PdfPrintTest, PagesHeadersAndCopies)
{
    ASSERT_GT(height, 500);
    const int perPage = Output::LinesPerPage(height, 10, 5) - 4;
    const int rows = perPage + 10;  // two pages a copy
    Fill(rows);
    out.SetPrintCopies(2);
    out.SetPrintHeader(true);
    mv::RawOutput(out).PrintRange = 1;
    out.PrintTerminalMemory(true);
    ASSERT_EQ(out.PrinterStatus(), "S");
    ASSERT_EQ(Pages(), 4);  // no blank sheet after the last page
    std::string date;
    for (int p = 1; p <= 4; ++p) {
        const std::string text = PageText(p);
        SCOPED_TRACE(text.substr(0, 300));
        EXPECT_NE(text.find("Morvex PDF"), std::string::npos);
        EXPECT_NE(text.find("Page " + std::to_string((p - 1) % 2 + 1)), std::string::npos);
        const auto m = QRegularExpression("[A-Z][a-z][a-z] \\d+ \\d{4}").match(QString::fromStdString(text));
        ASSERT_TRUE(m.hasMatch());
        if (date.empty()) date = m.captured(0).toStdString();
        EXPECT_EQ(m.captured(0).toStdString(), date);
        EXPECT_NE(text.find(p % 2 ? "row0" : "row" + std::to_string(perPage)), std::string::npos);
        if (p % 2 == 0) {
            EXPECT_NE(text.find("row" + std::to_string(rows - 1)), std::string::npos);
        }
    }
}

TEST_F(PdfPrintTest, MaskingSelectionColumnsAndControlGlyphs)
{
    Fill(4);
    mv::RawMemory(t->mem).TextBuf1[0] = "user secret end";
    mv::RawMemory(t->mem).CntlBuf[0] = std::string("\x0f@\x05s\x07@\x03", 7);
    mv::RawMemory(t->mem).TextBuf1[1] = std::string("esc\x1b" "here", 8);
    out.SetPrintCopies(1);
    out.SetPrintHeader(false);
    mv::RawOutput(out).PrintRange = 1;
    out.PrintTerminalMemory(true);
    ASSERT_EQ(Pages(), 1);
    std::string text = PageText(1);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("user ******"), std::string::npos);
    EXPECT_NE(text.find("esc\xc3\xbbhere"), std::string::npos) << text;  // ESC as 27 + 224
    const std::string fonts = RunTool("pdffonts", {QString::fromStdString(pdf)});
    EXPECT_NE(fonts.find("MorvexPrinter"), std::string::npos) << fonts;

    // A rectangle keeps its columns: the selected text stays where it was.
    mv::RawMemory(t->mem).TextBuf1[2] = "abcdefghij";
    mv::RawMemory(t->mem).TextBuf1[3] = "ABCDEFGHIJ";
    mv::RawEdit(t->edit).SelectActive = true;
    mv::RawEdit(t->edit).SelectBlockMode = 1;
    mv::RawEdit(t->edit).SelectStartRow = 2;
    mv::RawEdit(t->edit).SelectEndRow = 3;
    mv::RawEdit(t->edit).SelectStartCol = 6;
    mv::RawEdit(t->edit).SelectEndCol = 4;
    mv::RawOutput(out).PrintRange = 3;
    out.PrintTerminalMemory(true);
    text = PageText(1);
    EXPECT_EQ(text.find("abc"), std::string::npos);
    const auto lower = text.find("efg"), upper = text.find("EFG");
    ASSERT_NE(lower, std::string::npos);
    ASSERT_NE(upper, std::string::npos);
    EXPECT_EQ(lower - text.rfind('\n', lower), upper - text.rfind('\n', upper));
    EXPECT_EQ(text.find("hij"), std::string::npos);
}

TEST_F(PdfPrintTest, FileAndRecordCapture)
{
    const std::string file = t.home() + "/cap.txt";
    mvtest::WriteFileBytes(file, "abc\r\nde\x0c" "fg\r\n\x0c\r\n\r\nh\r\n");
    out.SetPrintCopies(0);
    out.PrintRecordModeFile(file, 9);
    ASSERT_EQ(Pages(), 3);
    EXPECT_NE(PageText(1).find("de"), std::string::npos);
    EXPECT_NE(PageText(2).find("fg"), std::string::npos);
    EXPECT_NE(PageText(3).find("h"), std::string::npos);

    out.SetPrintHeader(true);
    out.PrintTermFile(file, 6);
    ASSERT_EQ(Pages(), 1);  // a form feed in a file is a glyph, not a page
    EXPECT_NE(PageText(1).find("Page 1"), std::string::npos);
}

// The disk fills up: a print to a PDF file that was there fails with the
// cause and the file named, and leaves that file as it was; one to a new
// file leaves no file at all. Nothing is left beside them.
TEST_F(PdfPrintTest, APrintThatDoesNotFitLeavesTheFileThatWasThereAndSaysWhy)
{
    out.SetPrintCopies(1);
    mv::RawOutput(out).PrintRange = 1;
    Fill(150);
    out.PrintTerminalMemory(true);
    ASSERT_EQ(out.PrinterStatus(), "S");
    const std::string good = mvtest::ReadFileBytes(pdf);
    ASSERT_NE(good.find("%%EOF"), std::string::npos);
    const std::string fresh = t.home() + "/fresh.pdf";
    for (const std::string& target : {pdf, fresh}) {
        SCOPED_TRACE(target);
        out.HeadlessWindows().openPrinter = [&] { return mv::OpenSystemPrinter({}, target); };
        t->platform.errorWindows.clear();
        Fill(300);
        {
            mvtest::FileSizeLimit disk(good.size() / 2);
            out.PrintTerminalMemory(true);
        }
        EXPECT_EQ(out.PrinterStatus(), "U");
        ASSERT_EQ(t->platform.errorWindows.size(), 1u);
        EXPECT_EQ(t->platform.errorWindows[0].message, "Disk is full.");
        EXPECT_EQ(t->platform.errorWindows[0].line, "[  61:   PrintTerminalMemory,  " + target + " ]");
    }
    EXPECT_EQ(mvtest::ReadFileBytes(pdf), good);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(t.home()))
        if (e.is_regular_file()) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out.pdf"});
}

TEST_F(PdfPrintTest, APrinterThatCannotStartIsAFailure)
{
    // A PDF in a folder that does not exist, and a printer that is not
    // installed, cannot be started: a failure and a message, no crash.
    const std::function<std::unique_ptr<mv::PrintSurface>()> printers[] = {
        [this] { return mv::OpenSystemPrinter({}, t.home() + "/no/such/dir/x.pdf"); },
        [] { return mv::OpenSystemPrinter("MorvexNoSuchQueue"); },
    };
    Fill(2);
    for (const auto& printer : printers) {
        out.HeadlessWindows().openPrinter = printer;
        t->platform.errorWindows.clear();
        out.PrintTerminalMemory(false);
        EXPECT_EQ(out.PrinterStatus(), "U");
        EXPECT_EQ(t->platform.errorWindows.size(), 1u);
    }
}

// A printer the system does not know (none installed), a PDF whose folder
// does not exist or that names a folder: the failure is found before
// anything is painted, so its one message is all the user sees; the
// console stays quiet.
TEST_F(PdfPrintTest, NoPrinterIsFoundBeforePaintingAndReportedAlone)
{
    static std::vector<std::string> messages;
    const std::function<std::unique_ptr<mv::PrintSurface>()> printers[] = {
        [] { return mv::OpenSystemPrinter("MorvexNoSuchQueue"); },
        [this] { return mv::OpenSystemPrinter({}, t.home() + "/no/such/dir/x.pdf"); },
        // A folder where the file should be.
        [this] { return mv::OpenSystemPrinter({}, t.home()); },
    };
    Fill(2);
    for (const auto& printer : printers) {
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.push_back(text.toStdString()); });
        out.HeadlessWindows().openPrinter = printer;
        t->platform.errorWindows.clear();
        out.PrintTerminalMemory(false);
        qInstallMessageHandler(previous);
        EXPECT_EQ(out.PrinterStatus(), "U");
        EXPECT_EQ(t->platform.errorWindows.size(), 1u);
        std::string said;
        for (const std::string& m : messages) said += m + "\n";
        EXPECT_TRUE(messages.empty()) << said;
    }
}

} // namespace
