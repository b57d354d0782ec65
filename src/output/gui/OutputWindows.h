#pragma once
// The windows of printing and file choice, and the system's printer, as the
// windowed program installs them into app.output.

#include "output/PrintSurface.h"

#include <memory>
#include <string>

class QPrinter;

namespace mv {

class App;

// Installs the print dialog, the printer set-up, the system's printer, the
// file dialog and the replace question.
void InstallOutputWindows(App& app);

// A high-resolution QPrinter as the print jobs' printer: the named queue
// (the system's default when empty), or, with a PDF path, a PDF file.
// The settings of `setup` (the printer set-up's choices) are taken over
// when it is given.
std::unique_ptr<PrintSurface> OpenSystemPrinter(const std::string& printerName, const std::string& pdfPath = {},
                                                const QPrinter* setup = nullptr);

} // namespace mv
