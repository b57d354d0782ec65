#include "output/gui/OutputWindows.h"

#include "output/gui/FileListDialog.h"
#include "output/gui/PrintScreen.h"
#include "output/gui/PrinterSetupDialog.h"
#include "platform/gui/DialogOwner.h"
#include "platform/gui/ModalLoop.h"
#include "shell/App.h"

#include "settings/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace mv {

namespace {

// The window the main window's own dialogs open over.
QWidget* MainDialogOwner(App& app)
{
    return DialogOwner(app.shell.Window(), app.forms.Life.Window(), OwnerFirst::Main);
}

// The printer of one document: owns its QPrinter.
class SystemPrinterSurface : public PainterPrintSurface {
public:
    SystemPrinterSurface(std::unique_ptr<QPrinter> printer, std::string name, bool installed)
        : PainterPrintSurface(printer.get(), std::move(name)), printer_(std::move(printer)), installed_(installed)
    {
        deviceFailed = [](QPagedPaintDevice* d) {
            return static_cast<QPrinter*>(d)->printerState() == QPrinter::Error;
        };
    }
    ~SystemPrinterSurface() override { End(); }

protected:
    bool DoBegin() override
    {
        // Failures found before any painting starts: no printer installed or
        // one the system does not know (without printing support Qt falls
        // back to a PDF printer with no file).
        if (!installed_ || !printer_->isValid() || printer_->outputFormat() == QPrinter::PdfFormat) return false;
        return PainterPrintSurface::DoBegin();
    }

private:
    std::unique_ptr<QPrinter> printer_;
    bool installed_;
};

// A PDF file: the document is made in memory and takes the file's place in
// one step once it has ended whole (written beside it, then renamed), so a
// job that fails - a full disk, a folder that cannot be written - leaves a
// file that was there as it was and no empty or torn one, and says why.
class PdfFileSurface : public PainterPrintSurface {
public:
    PdfFileSurface(std::unique_ptr<QBuffer> buffer, std::unique_ptr<QPdfWriter> writer, std::string path)
        : PainterPrintSurface(writer.get(), path), buffer_(std::move(buffer)), writer_(std::move(writer)),
          path_(std::move(path))
    {
    }
    ~PdfFileSurface() override { End(); }
    int FailureError() const override { return error_; }

protected:
    bool DoBegin() override
    {
        // A file that cannot be written is found before any painting starts:
        // its folder missing or closed to us, a folder of its name, a file
        // we may not write.
        const QFileInfo file(QString::fromLocal8Bit(path_.c_str()));
        const QFileInfo folder(file.absolutePath());
        if (path_.empty() || !folder.isDir()) error_ = 76;
        else if (file.isDir()) error_ = 75;
        else if (!folder.isWritable() || (file.exists() && !file.isWritable())) error_ = 70;
        if (error_ != 0) return false;
        return PainterPrintSurface::DoBegin();
    }
    bool DoEnd() override
    {
        // A job that failed on the way replaces nothing.
        const bool whole = !Failed();
        if (!PainterPrintSurface::DoEnd() || !whole) return false;
        const QByteArray& bytes = buffer_->data();
        error_ = Settings::WriteFileReplacing(path_, std::string(bytes.constData(), size_t(bytes.size())));
        return error_ == 0;
    }

private:
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::string path_;
    int error_ = 0;
};

// The printer set-up's choices, kept for the program's life.
QPrinter& SetupPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace

std::unique_ptr<PrintSurface> OpenSystemPrinter(const std::string& printerName, const std::string& pdfPath,
                                                const QPrinter* setup)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    std::string name = printerName;
    std::string pdf = pdfPath;
    // The set-up's "print to file" choice.
    if (pdf.empty() && name.empty() && setup && setup->outputFormat() == QPrinter::PdfFormat)
        pdf = setup->outputFileName().toLocal8Bit().toStdString();
    if (!pdf.empty()) {
        // The page as the printer would lay it out for a PDF file, the
        // set-up's when given.
        printer->setOutputFormat(QPrinter::PdfFormat);
        if (setup) printer->setPageLayout(setup->pageLayout());
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        auto writer = std::make_unique<QPdfWriter>(buffer.get());
        writer->setResolution(printer->resolution());
        writer->setPageLayout(printer->pageLayout());
        writer->setTitle(QStringLiteral("Morvex"));
        writer->setCreator(QStringLiteral("Morvex"));
        return std::make_unique<PdfFileSurface>(std::move(buffer), std::move(writer), pdf);
    }
    if (name.empty() && setup)
        name = setup->printerName().toStdString();
    if (name.empty())
        name = QPrinterInfo::defaultPrinterName().toStdString();
    // An empty name leaves the printer invalid: no printer is installed.
    printer->setPrinterName(QString::fromStdString(name));
    // A name the system does not know leaves Qt's printer on the one it
    // had, the system's default: the named printer is not installed, and
    // the job must not go to another queue.
    const bool installed = name.empty() || printer->printerName() == QString::fromStdString(name);
    if (setup) {
        printer->setPageLayout(setup->pageLayout());
        printer->setDuplex(setup->duplex());
        printer->setColorMode(setup->colorMode());
    }
    printer->setFullPage(false);
    printer->setDocName(QStringLiteral("Morvex"));
    if (name.empty())
        name = "no printer";
    return std::make_unique<SystemPrinterSurface>(std::move(printer), name, installed);
}

void OutputWindows::TraceIndicatorChanged(bool) {}  // the menus show it (Shell::UpdateDebugModeChecked)

bool OutputWindows::ChooseRecordFile(std::string&) { return false; }  // the file dialog asks

// Each dialog opens over the main window (the forms window while only it
// shows), never over the active window, which may be a box on its way out.
bool OutputWindows::ShowFileList(FileList&)
{
    FileListDialog dialog(app_, MainDialogOwner(app_));
    return ExecModal(app_.platform, dialog) == QDialog::Accepted;
}

bool OutputWindows::ConfirmReplace(const std::string&)
{
    return AskModal(app_.platform, QMessageBox::Question, MainDialogOwner(app_), QStringLiteral("Save Record File"),
                                 QStringLiteral("File exists. Replace current file?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void OutputWindows::TellRecordIncomplete(const std::string& text)
{
    AskModal(app_.platform, QMessageBox::Warning, MainDialogOwner(app_), QStringLiteral("Save Record File"),
             QString::fromLocal8Bit(text.c_str()));
}

std::unique_ptr<PrintSurface> OutputWindows::OpenPrinter()
{
    return OpenSystemPrinter({}, {}, &SetupPrinter());
}

void OutputWindows::ShowPrintPage(int page)
{
    if (PrintScreen* dialog = PrintScreen::Showing())
        dialog->ShowPage(page);
}

void OutputWindows::FocusTerminal() { app_.render.View().FocusTerminal(); }

void OutputWindows::ShowPrintDialog()
{
    PrintScreen dialog(app_, MainDialogOwner(app_));
    ExecModal(app_.platform, dialog);
}

void OutputWindows::ShowPrinterSetup()
{
    // From the print dialog's Setup button it opens over the print dialog,
    // which waits below it.
    PrintScreen* print = PrintScreen::Showing();
    QWidget* owner = print && print->isVisible() ? print : MainDialogOwner(app_);
    PrinterSetupDialog dialog(app_.platform, SetupPrinter(), owner);
    ExecModal(app_.platform, dialog);
}

void InstallOutputWindows(App& app)
{
    app.output.SetWindows(std::make_unique<OutputWindows>(app));
}

} // namespace mv
