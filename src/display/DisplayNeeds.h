#pragma once
// What display memory and the rendering use of the other subsystems. Each
// class names one thing they are offered; the subsystem that offers it
// inherits the class, and the application object hands it over through
// DisplayMemory::Connect and Rendering::Connect once everything is made.

#include <array>
#include <string>

namespace mv {

class Edit;

class Shell;

class Comm;
class FormsInline;
class FunctionKeys;
class HostInput;
class HostStream;
class Keyboard;
class Settings;
class TerminalWindowPort;
class InlineObjects;
class InlineOverlay;
}

namespace mv::display_needs {

// The selection: where it lies, which the painter draws, and its rows,
// which follow rows that are cleared, scrolled away or written over.
class Selection {
public:
    virtual bool SelectActive() const = 0;
    virtual int SelectStartRow() const = 0;
    virtual int SelectStartCol() const = 0;
    virtual int SelectEndRow() const = 0;
    virtual int SelectEndCol() const = 0;
    virtual int SelectDirection() const = 0;
    virtual int SelectBlockMode() const = 0;
    virtual bool SelectHighlight() const = 0;
    virtual void InitSelect() = 0;
    virtual void EndSelection() = 0;
    virtual void RowClearedFrom(int row, int col) = 0;
    virtual void LimitSelectionEndCol(int col) = 0;
    virtual void SelectionLosesLastRow() = 0;

protected:
    ~Selection() = default;
};

// The tab stops: those a received tab moves to, and the panel that shows
// them under the window's text.
class TabStops {
public:
    virtual const std::array<bool, 200>& HostTabStops() const = 0;
    virtual bool TabPanelVisible() const = 0;
    virtual void ResizeTabPanel() = 0;
    virtual void DrawTabRuler() = 0;
    virtual void TabSetValues(const std::string& Which) = 0;

protected:
    ~TabStops() = default;
};


// The log, which takes the rows that scroll off, and the record capture,
// which takes received text while record mode is on.
class LogAndRecord {
public:
    virtual int LogState() const = 0;
    virtual void WriteLogLine(const std::string& text) = 0;
    virtual int RecordModeState() const = 0;
    virtual int RecordDestinations() const = 0;
    virtual void WriteRecordLine(const std::string& line) = 0;
    virtual void TurnOffRecordMode() = 0;

protected:
    ~LogAndRecord() = default;
};

// The program's own files: the escape log and the memory dump.
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual int WriteFileText(int FileNumber, const std::string& Text) = 0;

protected:
    ~ProgramFiles() = default;
};


} // namespace mv::display_needs
