#pragma once
// What printing, logging, record mode and the trace use of the rest of the
// program. Each class is one collaborator's offer as the output code sees
// it; the application object hands the providers over once everything is
// made (Output::Connect).

#include "host/LocalText.h"
#include <string>
#include <string_view>

namespace mv {

class Comm;
class DisplayMemory;
class Edit;
class FunctionKeys;
class Keyboard;
class Rendering;
class Settings;

enum class FileMode;

namespace output_needs {

// The program folder's numbered files (log, captures, trace, the copies a
// print queue holds) and the report of a failure with one of them.
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual int OpenFileNumber(int FileNumber, const std::string& Path, FileMode Mode, unsigned Permissions) = 0;
    virtual int CloseFileNumber(int FileNumber) = 0;
    virtual bool FileNumberOpen(int FileNumber) const = 0;
    virtual int WriteFileText(int FileNumber, const std::string& Text) = 0;
    virtual int MVFileWrite(const std::string& Text, int FileNumber) = 0;
    virtual int MakeTempFileName(const std::string& Prefix, std::string& FileName) = 0;
    virtual void NoteLastError(std::string description, std::string source) = 0;
    virtual void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail) = 0;

protected:
    ~ProgramFiles() = default;
};

// The main window's Debug Trace menu item.
class DebugMenuItem {
public:
    virtual void SetDebugModeChecked(bool on) = 0;

protected:
    ~DebugMenuItem() = default;
};

// The host input's queue, where local text goes to be shown.
using LocalText = ::mv::LocalText;

} // namespace output_needs
} // namespace mv
