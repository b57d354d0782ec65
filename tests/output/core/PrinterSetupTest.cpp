// The printer set-up: the printer and its page set-up, nothing that prints
// or is then ignored; OK hands the choice to the print jobs, Cancel keeps
// the one before.
#include "output/gui/OutputWindows.h"
#include "output/gui/PrinterSetupDialog.h"
#include "platform/Platform.h"
#include "support/TestApp.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the printer set-up dialog as a user would and reads back what is left in the QPrinter.
// The first test goes through OutputWindows, whose call blocks while the dialog is modal, so a
// timer started beforehand has to find the dialog, note its widgets and reject it. The other two
// build PrinterSetupDialog over a QPrinter of their own and work its boxes directly, with no
// nested event loop.
TEST(PrinterSetup, TheMenuCommandOffersNoPrintButtonCopiesOrPageRange)
{
    mvtest::TestApp app(60);
    mv::OutputWindows windows(*app);
    QStringList buttons;
    // -1 stands for a count not taken, apart from a real 0.
    int spinBoxes = -1, rangeOptions = -1;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // On the 251st tick of 20 ms, after about five seconds, the polling gives up; seen is
            // then still false and the ASSERT reports it.
            if (++tries > 250) poll.stop();
            return;
        }
        poll.stop();
        seen = true;
        // The mnemonic's & is taken out so that "&Print" counts as Print; contains() compares
        // whole texts, so a longer caption does not match.
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible()) buttons << QString(b->text()).remove('&');
        spinBoxes = 0;
        for (const QAbstractSpinBox* s : dialog->findChildren<QAbstractSpinBox*>())
            if (s->isVisible()) ++spinBoxes;
        rangeOptions = 0;
        for (const QRadioButton* r : dialog->findChildren<QRadioButton*>())
            if (r->isVisible()) ++rangeOptions;
        // Ends the modal loop, so that ShowPrinterSetup returns and the checks can run.
        dialog->reject();
    });
    poll.start();
    windows.ShowPrinterSetup();
    ASSERT_TRUE(seen) << "no set-up dialog came up";
    EXPECT_FALSE(buttons.contains("Print")) << buttons.join(", ").toStdString();
    EXPECT_EQ(spinBoxes, 0) << "copies or pages that nothing reads";
    EXPECT_EQ(rangeOptions, 0) << "a page range that nothing reads";
    EXPECT_TRUE(buttons.contains("Page Setup...")) << buttons.join(", ").toStdString();
}

TEST(PrinterSetup, OkHandsThePrinterToThePrintJobsAndCancelKeepsIt)
{
    const QString pdf = QDir::temp().filePath("morvex-setup-test.pdf");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::NativeFormat);
        const QString nameBefore = printer.printerName();
        mv::Platform platform;
        mv::PrinterSetupDialog dialog(platform, printer);
        // Shown first, so that being invisible after the click means the click closed it.
        dialog.show();
        const int pdfAt = dialog.PrinterChoice->findText(mv::PrinterSetupDialog::PdfEntry());
        ASSERT_GE(pdfAt, 0);
        dialog.PrinterChoice->setCurrentIndex(pdfAt);
        EXPECT_TRUE(dialog.PdfPath->isEnabled());
        dialog.PdfPath->setText(pdf);
        QTest::mouseClick(ok ? dialog.OK : dialog.Cancel, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        if (ok) {
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
            EXPECT_EQ(printer.outputFileName(), pdf);
        } else {
            EXPECT_TRUE(printer.outputFileName().isEmpty());
            EXPECT_EQ(printer.printerName(), nameBefore);
        }
    }
}

TEST(PrinterSetup, TheFileIsAskedOnlyForThePdfEntry)
{
    QPrinter printer;
    mv::Platform platform;
    mv::PrinterSetupDialog dialog(platform, printer);
    // If the first entry is already current, setCurrentIndex sends no change signal and that pass
    // checks the state the constructor left.
    for (int i = 0; i < dialog.PrinterChoice->count(); ++i) {
        dialog.PrinterChoice->setCurrentIndex(i);
        EXPECT_EQ(dialog.PdfPath->isEnabled(), dialog.PrinterChoice->itemText(i) == mv::PrinterSetupDialog::PdfEntry())
            << dialog.PrinterChoice->itemText(i).toStdString();
    }
}

} // namespace
