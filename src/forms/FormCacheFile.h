#pragma once
// The form cache file cache/form.txt (file 5): opening it with a short
// retry, reading it as the interpreter's lines, and rewriting it from the
// received copy without the commands that act once per download.

#include "forms/FormScript.h"
#include "forms/FormsNeeds.h"

#include <string>

namespace mv {
class Platform;
class Shell;
}

namespace mv::forms {

inline constexpr int kFormFileNumber = 5;

// cache/form.txt under the program folder.
std::string FormTxtPath(const ProgramFiles& shell);

// Opens form.txt as file 5 for reading (or creates it anew for writing).
// Up to three attempts: a file 5 already open waits 0.1 second (window
// events run) and tries again, false after the third; any other error is
// reported as "OpenFormTxtToWrite" with the path, and false.
bool OpenFormTxtToRead(Shell& shell);
bool OpenFormTxtToWrite(Shell& shell);

// The interpreter's lines from form.txt through file 5.
class FormTxtLines : public ScriptLines {
public:
    explicit FormTxtLines(Shell& shell) : shell_(shell) {}
    bool Open() override;
    bool ReadLine(std::string& line) override;
    void Close() override;

private:
    Shell& shell_;
};

// The command word of a copy line: after its first "/" up to the next blank
// or the end, upper-cased; empty without "/".
std::string CopyLineWord(const std::string& line);
// True for the words of the commands that act once per download.
bool OneTimeCommand(const std::string& word);

// Rewrites form.txt from the received copy, leaving out the one-time
// commands. The copy is read whole first; form.txt is then replaced in one
// step (a temporary file in the cache folder renamed over it), so a copy
// that cannot be read leaves it as it was. Waits up to 0.5 second (window
// events run) while form.txt is open as file 5. Returns true when form.txt
// was replaced.
bool PlexaResize(ProgramFiles& shell, FormCapture& capture, Platform& platform);

} // namespace mv::forms
