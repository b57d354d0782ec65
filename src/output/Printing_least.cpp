// Printing requests. The printer output itself comes with the printing
// issue; until then each request is recorded and counts as a completed print.

#include "output/Output.h"
#include "shell/App.h"

namespace mv {

void Output::PrintTermFile(const std::string& FileName, int FileNumber)
{
    PrintRequests.push_back("file " + FileName);
    PrinterStatus = "S";
}

void Output::PrintTerminalMemory(bool flag)
{
    PrintRequests.push_back(std::string("memory ") + (flag ? "dialog" : "all"));
    PrinterStatus = "S";
}

void Output::PrintRecordModeFile(const std::string& FileName, int FileNumber)
{
    PrintRequests.push_back("record " + FileName);
    PrinterStatus = "S";
}

} // namespace mv
