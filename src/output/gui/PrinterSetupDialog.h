#pragma once
// The printer set-up: which printer the print jobs go to (a system printer
// or a PDF file) and its page set-up (paper, orientation, margins). It
// prints nothing itself; the print dialog and the host's print requests
// print on what it chose.

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace mv {

class Platform;

class PrinterSetupDialog : public QDialog {
public:
    // Shows the choices of `setup`; OK writes them back to it. The page
    // set-up opens through platform.
    PrinterSetupDialog(Platform& platform, QPrinter& setup, QWidget* parent = nullptr);

    // The entry of PrinterChoice that prints into a PDF file.
    static QString PdfEntry() { return QStringLiteral("PDF file"); }

    QComboBox* PrinterChoice = nullptr;
    QLineEdit* PdfPath = nullptr;
    QPushButton* PageSetup = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

    // The page set-up as it stands in the dialog (written back on OK).
    const QPageLayout& Layout() const { return layout_; }

    // OK: the printer, the file and the page set-up go to the set-up printer.
    void Apply();

private:
    void PageSetup_Click();
    void Sync();

    Platform& platform_;
    QPrinter& setup_;
    QPageLayout layout_;
};

} // namespace mv
