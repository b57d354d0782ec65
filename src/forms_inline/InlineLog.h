#pragma once
// The in-terminal forms log (temp/pxdebug.txt): a heading when the mode is
// entered, the syntax checker's findings, closing lines when it is left. The
// file is readable by its owner only; a write while it is closed is skipped.

#include <QDateTime>

#include <cstdio>
#include <string>

namespace mv {

class InlineLog {
public:
    InlineLog() = default;
    ~InlineLog();
    InlineLog(const InlineLog&) = delete;
    InlineLog& operator=(const InlineLog&) = delete;

    // Opens path for appending (created owner-only) and writes the heading
    // stamped with now; FormsLogOpen tells whether that worked.
    void OpenPXLogFile(const std::string& path, const QDateTime& now);
    // The closing lines when open; closed afterwards in any case.
    void ClosePXLogFile();
    // One line (CR LF added); nothing while the log is closed.
    void Write(const std::string& line);

    bool FormsLogOpen() const { return formsLogOpen_; }
    void SetFormsLogOpen(bool v) { formsLogOpen_ = v; }
    int SyntaxCheckNumber() const { return syntaxCheckNumber_; }
    // The syntax checks the log has headed, one more counted.
    void CountSyntaxCheck() { ++syntaxCheckNumber_; }

    // The heading's first line: time at the left, date at the right, 63 wide.
    static std::string StampLine(const QDateTime& now);

private:
    bool formsLogOpen_ = false;
    int syntaxCheckNumber_ = 0;
    std::FILE* file_ = nullptr;
};

} // namespace mv
