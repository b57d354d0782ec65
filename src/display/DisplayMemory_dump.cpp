// Display memory: the diagnostic dump of chosen rows (temp/TxtBufs.txt).
#include "display/DisplayMemory.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

std::string DisplayMemory::ReadableRuns(const std::string& runs)
{
    if (runs.empty()) return "Null";
    std::string out = std::to_string(static_cast<unsigned char>(runs[0]));
    for (size_t i = 1; i + 1 < runs.size(); i += 2) {
        out.push_back(runs[i]);
        out += std::to_string(static_cast<unsigned char>(runs[i + 1]));
    }
    return out;
}

std::string DisplayMemory::DumpTextBuffers(int StartRow, int EndRow) const
{
    if (EndRow == -1) EndRow = StartRow;
    if (EndRow < StartRow) return {};
    // Rows named by the host are kept within the arrays (0 .. maxRow_ + 1).
    const int hiRow = maxRow_ + 1;
    StartRow = std::clamp(StartRow, 0, hiRow);
    EndRow = std::clamp(EndRow, 0, hiRow);
    std::string out;
    for (int r = StartRow; r <= EndRow; ++r) {
        const size_t i = static_cast<size_t>(r);
        const std::string& text = textBuf1_[i];
        const size_t end = text.find_last_not_of(' ');
        const std::string trimmed = end == std::string::npos ? std::string() : text.substr(0, end + 1);
        const std::string n = std::to_string(r);
        out += "TextBuf1(" + n + ") = " + trimmed + "\r\n";
        out += "CntlBuf(" + n + ") = " + ReadableRuns(cntlBuf_[i]) + "\r\n";
        out += "ShiftBuf(" + n + ") = " + ReadableRuns(shiftBuf_[i]) + "\r\n";
        out += "FormBuf(" + n + ") = " + ReadableRuns(formBuf_[i]) + "\r\n";
        out += "    TextBufLen = " + std::to_string(trimmed.size()) + "\r\n";
        if (r != EndRow) out += "\r\n";
    }
    return out;
}

void DisplayMemory::DisplayTextBuffers(int StartRow, int EndRow, int destination)
{
    if (destination != 2 && destination != 3) return;
    links_.files->MakeProgramFolders();
    const std::string path = links_.files->ProgramPath("temp/TxtBufs.txt");
    std::remove(path.c_str());
    {
        // Created owner-only, like every diagnostic file of the program.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        ::close(fd);
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f) return;
        f << DumpTextBuffers(StartRow, EndRow);
        if (!f) return;
    }
    // A viewer started shortly before shows this file already: the host may
    // ask for dumps in a stream, and each would start one more viewer.
    const double now = platform_.MonotonicSeconds();
    if (dumpViewerStartedOnce_ && now >= dumpViewerStarted_ && now - dumpViewerStarted_ < DumpViewerInterval)
        return;
    dumpViewerStartedOnce_ = true;
    dumpViewerStarted_ = now;
    platform_.openFile(path);
}

} // namespace mv
