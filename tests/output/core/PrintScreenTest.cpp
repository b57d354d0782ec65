// The print dialog: its boxes and options, OK with the status panel, the
// panel's Cancel, Esc while a job prints, and OK over print settings the
// host set while the dialog was up.
#include "output/gui/PrintScreen.h"
#include "edit/EditTestAccess.h"
#include "output/gui/OutputWindows.h"
#include "display/DisplayMemoryTestAccess.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The program's windows with a recording printer; onPage runs after each
// page reached the dialog.
class TestWindows : public mv::OutputWindows {
public:
    using OutputWindows::OutputWindows;
    std::shared_ptr<mv::PrintedDocument> doc;
    std::function<void(int)> onPage;
    std::unique_ptr<mv::PrintSurface> OpenPrinter() override
    {
        doc = std::make_shared<mv::PrintedDocument>();
        return std::make_unique<mv::RecordingPrintSurface>(doc);
    }
    void ShowPrintPage(int page) override
    {
        OutputWindows::ShowPrintPage(page);
        if (onPage) onPage(page);
    }
};

class PrintScreenTest : public ::testing::Test {
protected:
    mvtest::TestApp t{400};
    mv::Output& out = t->output;
    TestWindows windows{*t};
    std::shared_ptr<mv::PrintedDocument>& doc = windows.doc;

    void SetUp() override
    {
        out.SetWindows(&windows);
        for (int r = 0; r < 300; ++r) mv::RawMemory(t->mem).TextBuf1[size_t(r)] = "r" + std::to_string(r);
        mv::RawMemory(t->mem).LastRow = 299;
        t->settings.SetPrintFontHeight(10);
    }
    void TearDown() override { out.SetWindows(nullptr); }
};

TEST_F(PrintScreenTest, BoxesAndOptionsWhenItOpens)
{
    mv::PrintScreen dialog(*t);
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(dialog.NumberOfCopies->currentText(), "1");  // PrintCopies still 0
    EXPECT_EQ(dialog.PFontSize->currentText(), "10");
    EXPECT_TRUE(dialog.PrintAll->isChecked());
    EXPECT_FALSE(dialog.PrintSelection->isEnabled());
    EXPECT_TRUE(dialog.StatusPanel->isHidden());

    struct Case {
        QComboBox* box;
        QString typed, shown;
    } cases[] = {
        {dialog.NumberOfCopies, "150", "99"},
        {dialog.NumberOfCopies, "0", "1"},
        {dialog.PFontSize, "100000", "24"},
        {dialog.PFontSize, "", "1"},
        {dialog.PFontSize, "2", "2"},
    };
    for (const Case& c : cases) {
        c.box->setEditText(c.typed);
        EXPECT_EQ(c.box->currentText(), c.shown) << c.typed.toStdString();
    }

    mv::RawEdit(t->edit).SelectActive = true;
    mv::PrintScreen withSelection(*t);
    EXPECT_TRUE(withSelection.PrintSelection->isEnabled());
    EXPECT_TRUE(withSelection.PrintSelection->isChecked());
}

TEST_F(PrintScreenTest, OKPrintsAndCloses)
{
    mv::PrintScreen dialog(*t);
    dialog.open();
    dialog.NumberOfCopies->setEditText("150");
    dialog.PFontSize->setEditText("2");
    dialog.PrintHeader->setChecked(false);
    dialog.PrintDisplay->setChecked(true);
    dialog.PrintOK->click();
    EXPECT_EQ(out.PrintCopies(), 99);
    EXPECT_EQ(t->settings.PrintFontHeight(), 4);
    EXPECT_EQ(out.PrintRange(), 2);
    EXPECT_FALSE(out.PrintHeaderFlag());
    EXPECT_EQ(dialog.windowTitle(), "Print Status");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pages.size(), 99u);
}

// The dialog lets events run while it is up, so the host's reading goes on:
// what the host sets meanwhile (ESC %p) stays where the user left the boxes
// as they opened.
TEST_F(PrintScreenTest, OKKeepsWhatTheHostSetWhileTheDialogWasUp)
{
    const std::string ESC = "\x1b";
    t->shell.Form_Load();  // the terminal reads the link once it is loaded
    mvtest::GoOnlineOverRecordingLink(*t);
    t->settings.SetPrintFontHeight(10);
    out.SetPrintHeader(true);
    mv::PrintScreen dialog(*t);
    dialog.open();
    // Font size 12 and no header.
    t->comm.ReceiveFromLink(ESC + "%p12f0H");
    const bool read = QTest::qWaitFor([&] { return t->settings.PrintFontHeight() == 12; }, 5000);
    dialog.NumberOfCopies->setEditText("2");  // the user: two copies
    dialog.PrintOK->click();
    t->host.reading.TickTerminal(false);
    ASSERT_TRUE(read) << "the host's sequence was not read while the dialog was up";
    EXPECT_EQ(out.PrintCopies(), 2);
    EXPECT_EQ(t->settings.PrintFontHeight(), 12);
    EXPECT_FALSE(out.PrintHeaderFlag());
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->pages.empty());
}

TEST_F(PrintScreenTest, StatusCancelStopsTheJob)
{
    mv::PrintScreen dialog(*t);
    dialog.open();
    windows.onPage = [&](int page) {
        if (page == 2) dialog.StatusCancel->click();
    };
    dialog.PrintHeader->setChecked(true);
    dialog.PrintOK->click();
    EXPECT_EQ(dialog.StatusPageLabel->text(), "2");
    EXPECT_EQ(doc->pages.size(), 2u);
    EXPECT_EQ(out.PrinterStatus(), "S");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PrintScreenTest, EscWhileAJobPrintsHidesTheDialogAndTheJobGoesOn)
{
    mv::PrintScreen dialog(*t);
    dialog.open();
    windows.onPage = [&](int page) {
        if (page == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    dialog.PrintHeader->setChecked(false);
    dialog.PrintOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(t->settings.DialogCancelled());
    EXPECT_EQ(doc->pages.size(), 5u);  // 300 rows at 74 a page: all of them
    EXPECT_EQ(out.PrinterStatus(), "S");
}

} // namespace
