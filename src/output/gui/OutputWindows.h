#pragma once
// The windows of printing and file choice, and the system's printer, as the
// windowed program gives them to app.output.

#include "output/OutputPort.h"
#include "output/PrintSurface.h"

#include <memory>
#include <string>

class QPrinter;

namespace mv {

class App;

// The print dialog, the printer set-up, the system's printer, the file
// dialog and the replace question.
class OutputWindows : public OutputPort {
public:
    explicit OutputWindows(App& app) : app_(app) {}
    void TraceIndicatorChanged(bool on) override;
    bool ChooseRecordFile(std::string& path) override;
    bool ShowFileList(FileList& list) override;
    bool ConfirmReplace(const std::string& path) override;
    void TellRecordIncomplete(const std::string& text) override;
    std::unique_ptr<PrintSurface> OpenPrinter() override;
    void ShowPrintPage(int page) override;
    void FocusTerminal() override;
    void ShowPrintDialog() override;
    void ShowPrinterSetup() override;

protected:
    App& app_;
};

// Gives app.output the program's windows (OutputWindows) for its life.
void InstallOutputWindows(App& app);

// A high-resolution QPrinter as the print jobs' printer: the named queue
// (the system's default when empty), or, with a PDF path, a PDF file.
// The settings of `setup` (the printer set-up's choices) are taken over
// when it is given.
std::unique_ptr<PrintSurface> OpenSystemPrinter(const std::string& printerName, const std::string& pdfPath = {},
                                                const QPrinter* setup = nullptr);

} // namespace mv
