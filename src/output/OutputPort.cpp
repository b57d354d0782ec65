/*
 * Answers the output code's window and printer requests from the functions a test sets, with a
 * refusal or a recording printer where none is set.
 */
#include "output/OutputPort.h"

namespace mv {

bool RecordingOutputWindows::ChooseRecordFile(std::string& path)
{
    if (!chooseRecordFile)
        return false;
    path = chooseRecordFile();
    return true;
}

bool RecordingOutputWindows::ShowFileList(FileList& list)
{
    ++fileLists;
    return answerFileList && answerFileList(list) && list.OK();
}

bool RecordingOutputWindows::ConfirmReplace(const std::string& path)
{
    replaceQuestions.push_back(path);
    return confirmReplace && confirmReplace(path);
}

std::unique_ptr<PrintSurface> RecordingOutputWindows::OpenPrinter()
{
    if (openPrinter)
        return openPrinter();
    // The document is shared, so its pages can still be read after the print job has destroyed the
    // surface.
    auto doc = std::make_shared<PrintedDocument>();
    PrintedDocuments.push_back(doc);
    return std::make_unique<RecordingPrintSurface>(doc);
}

void RecordingOutputWindows::ShowPrintPage(int page)
{
    pagesShown.push_back(page);
    if (onPrintPage)
        onPrintPage(page);
}

} // namespace mv
