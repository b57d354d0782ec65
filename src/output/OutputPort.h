#pragma once
// The windows of printing, logging and record mode, and the system's printer,
// as Output sees them. The windowed program implements them once
// (output/gui/OutputWindows); without windows the recording twin stands in:
// it notes what was asked and answers as the test scripts it.

#include "output/FileList.h"
#include "output/PrintSurface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mv {

class OutputPort {
public:
    virtual ~OutputPort() = default;
    // The trace indicator (status panel colour, menu check mark) changed.
    virtual void TraceIndicatorChanged(bool on) = 0;
    // A port that chooses the record file itself answers true with the path
    // ("" = cancelled); false leaves the choice to the program's file dialog.
    virtual bool ChooseRecordFile(std::string& path) = 0;
    // Shows the program's file dialog on `list` modally; true when closed with OK.
    virtual bool ShowFileList(FileList& list) = 0;
    // Asks whether an existing file may be replaced ("Save Record File").
    virtual bool ConfirmReplace(const std::string& path) = 0;
    // Tells the user, before the record is saved, that its capture is
    // incomplete ("Save Record File").
    virtual void TellRecordIncomplete(const std::string& text) = 0;
    // Opens the current printer for one document.
    virtual std::unique_ptr<PrintSurface> OpenPrinter() = 0;
    // The print dialog's status panel: the page being printed.
    virtual void ShowPrintPage(int page) = 0;
    // Gives the keyboard focus back to the terminal screen.
    virtual void FocusTerminal() = 0;
    virtual void ShowPrintDialog() = 0;   // the print dialog, modal
    virtual void ShowPrinterSetup() = 0;  // the system's printer set-up
};

class RecordingOutputWindows : public OutputPort {
public:
    void TraceIndicatorChanged(bool on) override { traceIndicator.push_back(on); }
    bool ChooseRecordFile(std::string& path) override;
    bool ShowFileList(FileList& list) override;
    bool ConfirmReplace(const std::string& path) override;
    void TellRecordIncomplete(const std::string& text) override { recordIncomplete.push_back(text); }
    std::unique_ptr<PrintSurface> OpenPrinter() override;
    void ShowPrintPage(int page) override;
    void FocusTerminal() override { ++focusRequests; }
    void ShowPrintDialog() override { ++printDialogs; }
    void ShowPrinterSetup() override { ++printerSetups; }

    // ---- answers a test scripts ----
    // The record file's choice; unset, the program's file dialog asks.
    std::function<std::string()> chooseRecordFile;
    // Plays the user of the file dialog (OK when it returns true); unset, Cancel.
    std::function<bool(FileList&)> answerFileList;
    // The replace question's answer; unset, No.
    std::function<bool(const std::string& path)> confirmReplace;
    // The printer; unset, a recording printer that keeps every document in
    // PrintedDocuments.
    std::function<std::unique_ptr<PrintSurface>()> openPrinter;
    // Runs as each page is shown (after it is noted).
    std::function<void(int page)> onPrintPage;

    // ---- what was asked ----
    std::vector<std::shared_ptr<PrintedDocument>> PrintedDocuments;
    std::vector<bool> traceIndicator;
    std::vector<int> pagesShown;
    std::vector<std::string> replaceQuestions;
    std::vector<std::string> recordIncomplete;  // the texts TellRecordIncomplete was given
    int fileLists = 0, focusRequests = 0, printDialogs = 0, printerSetups = 0;
};

} // namespace mv
