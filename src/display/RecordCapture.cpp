// Record-mode capture, the first step of text insertion while record mode
// is on: the raw text goes to the capture files as whole lines (cut at CR,
// without LFs), the display text is shown or dropped, and the NUL that the
// filter puts at the record's terminator ends record mode.

#include "display/DisplayMemory.h"
#include "host/Roman8.h"
#include "host/ControlChars.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

void DisplayMemory::WriteRecordLines(const std::string& text)
{
    recordLineBuffer_ += text;
    recordLineBuffer_.erase(std::remove(recordLineBuffer_.begin(), recordLineBuffer_.end(), ctl::LF),
                            recordLineBuffer_.end());
    while (!recordLineBuffer_.empty()) {
        const auto cr = recordLineBuffer_.find(ctl::CR);
        if (cr == std::string::npos) {
            recordPartialLine_ += recordLineBuffer_;
            recordLineBuffer_.clear();
            break;
        }
        std::string line = recordPartialLine_ + recordLineBuffer_.substr(0, cr);
        recordLineBuffer_.erase(0, cr + 1);
        recordPartialLine_.clear();
        if (links_.charSet->HostCharacterSet() == "Roman8")
            line = Roman8toLatin1(line);
        links_.output->WriteRecordLine(line);
    }
}

// Takes RecordText and writes its lines, when a capture file is chosen.
void DisplayMemory::TakeRecordText()
{
    if ((links_.output->RecordDestinations() & 6) == 0)
        return;
    const std::string text = std::move(recordText_);
    recordText_.clear();
    if (!text.empty())
        WriteRecordLines(text);
}

void DisplayMemory::EndRecordMode()
{
    // Inside the receive pass the record's end (its print job and the
    // save dialog) waits in the outbox: the pass ends with this insertion
    // and the text after the terminator is read once it has run.
    if (links_.outbox) links_.outbox->Post({.kind = Effect::Kind::EndRecordMode});
    else links_.output->TurnOffRecordMode();
}

bool DisplayMemory::RecordCapture()
{
    display_needs::LogAndRecord& out = *links_.output;
    const bool display = (out.RecordDestinations() & 1) != 0;
    const auto nul = textChunk_.find(ctl::NUL);
    if (nul == std::string::npos) {
        TakeRecordText();
        if (!display) {
            textChunk_.clear();
            return false;
        }
        return true;
    }
    if (nul == 0) {
        textChunk_.erase(0, 1);
        recordText_.clear();
        EndRecordMode();
        return !textChunk_.empty();
    }
    TakeRecordText();
    if (!display)
        textChunk_.erase(0, nul + 1);
    else
        textChunk_.erase(nul, 1);
    EndRecordMode();
    return !textChunk_.empty();
}

} // namespace mv
