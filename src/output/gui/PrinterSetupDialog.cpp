/*
 * Edits the choices held in a QPrinter that the caller owns and that later print jobs read. The
 * dialog works on its own controls and a copy of the page layout, and writes to the shared printer
 * only in Apply(), which OK calls. Cancel therefore leaves the printer as it was, even after a
 * page set-up was accepted.
 */
#include "output/gui/PrinterSetupDialog.h"

#include "platform/gui/ModalLoop.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

PrinterSetupDialog::PrinterSetupDialog(Platform& platform, QPrinter& setup, QWidget* parent)
    : QDialog(parent), platform_(platform), setup_(setup), layout_(setup.pageLayout())
{
    setWindowTitle(QStringLiteral("Printer Setup"));

    PrinterChoice = new QComboBox(this);
    PrinterChoice->addItems(QPrinterInfo::availablePrinterNames());
    // The PDF entry must stay last, because the fallback below picks it by position.
    PrinterChoice->addItem(PdfEntry());
    PdfPath = new QLineEdit(this);
    PdfPath->setText(setup.outputFileName());
    PageSetup = new QPushButton(QStringLiteral("Page Setup..."), this);
    OK = new QPushButton(QStringLiteral("OK"), this);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    OK->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"), PrinterChoice);
    form->addRow(QStringLiteral("File:"), PdfPath);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addWidget(PageSetup);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(form, 1);
    top->addLayout(buttons);

    // The set-up's printer, else the system's default, else the PDF file.
    QString current = setup.outputFormat() == QPrinter::PdfFormat ? PdfEntry() : setup.printerName();
    if (current.isEmpty()) current = QPrinterInfo::defaultPrinterName();
    const int at = PrinterChoice->findText(current);
    // With two printers and the PDF entry the count is 3, so a name that is not found selects
    // index 2, the PDF file.
    PrinterChoice->setCurrentIndex(at >= 0 ? at : PrinterChoice->count() - 1);

    connect(PrinterChoice, &QComboBox::currentIndexChanged, this, [this] { Sync(); });
    connect(PageSetup, &QPushButton::clicked, this, [this] { PageSetup_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The selection was set before the signal was connected, so the file box needs this first
    // call.
    Sync();
}

void PrinterSetupDialog::Sync()
{
    // The file name is asked only for the PDF file.
    PdfPath->setEnabled(PrinterChoice->currentText() == PdfEntry());
}

void PrinterSetupDialog::PageSetup_Click()
{
    // The page set-up of the chosen printer, started from the dialog's choice.
    QPrinter printer(QPrinter::HighResolution);
    // A temporary printer takes the choice, so the shared one is not touched before OK.
    if (PrinterChoice->currentText() == PdfEntry()) printer.setOutputFormat(QPrinter::PdfFormat);
    else printer.setPrinterName(PrinterChoice->currentText());
    // Set after the printer is chosen, so that the page dialog starts from the layout last
    // accepted here.
    printer.setPageLayout(layout_);
    QPageSetupDialog dialog(&printer, this);
    // Kept in layout_ only; a cancelled page dialog changes nothing.
    if (ExecModal(platform_, dialog) == QDialog::Accepted) layout_ = printer.pageLayout();
}

void PrinterSetupDialog::Apply()
{
    if (PrinterChoice->currentText() == PdfEntry()) {
        setup_.setOutputFormat(QPrinter::PdfFormat);
        setup_.setOutputFileName(PdfPath->text());
    } else {
        setup_.setOutputFormat(QPrinter::NativeFormat);
        // A path left from an earlier PDF choice would still send the printer's output to a file.
        setup_.setOutputFileName(QString());
        setup_.setPrinterName(PrinterChoice->currentText());
    }
    // Comes last, so the accepted layout applies to the format and printer just chosen.
    setup_.setPageLayout(layout_);
}

} // namespace mv
