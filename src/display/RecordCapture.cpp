// Record-mode capture, the first step of text insertion while record mode
// is on: the raw text goes to the capture files as whole lines (cut at CR,
// without LFs), the display text is shown or dropped, and the NUL that the
// filter puts at the record's terminator ends record mode.

#include "display/DisplayMemory.h"
#include "host/Roman8Bridge.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <algorithm>

namespace mv {

namespace {

void WriteRecordLines(App& app, const std::string& text)
{
    DisplayMemory& m = app.mem;
    m.RecordLineBuffer += text;
    m.RecordLineBuffer.erase(std::remove(m.RecordLineBuffer.begin(), m.RecordLineBuffer.end(), ctl::LF),
                             m.RecordLineBuffer.end());
    while (!m.RecordLineBuffer.empty()) {
        const auto cr = m.RecordLineBuffer.find(ctl::CR);
        if (cr == std::string::npos) {
            m.RecordPartialLine += m.RecordLineBuffer;
            m.RecordLineBuffer.clear();
            break;
        }
        std::string line = m.RecordPartialLine + m.RecordLineBuffer.substr(0, cr);
        m.RecordLineBuffer.erase(0, cr + 1);
        m.RecordPartialLine.clear();
        if (app.settings.HostCharacterSet() == "Roman8")
            line = Roman8ToInternal(app, line);
        app.output.WriteRecordLine(line);
    }
}

// Takes RecordText and writes its lines, when a capture file is chosen.
void TakeRecordText(App& app)
{
    DisplayMemory& m = app.mem;
    if ((app.output.RecordDestinations() & 6) == 0)
        return;
    const std::string text = std::move(m.RecordText);
    m.RecordText.clear();
    if (!text.empty())
        WriteRecordLines(app, text);
}

} // namespace

bool DisplayMemory::RecordCapture()
{
    Output& out = app_.output;
    const bool display = (out.RecordDestinations() & 1) != 0;
    const auto nul = textChunk_.find(ctl::NUL);
    if (nul == std::string::npos) {
        TakeRecordText(app_);
        if (!display) {
            textChunk_.clear();
            return false;
        }
        return true;
    }
    if (nul == 0) {
        textChunk_.erase(0, 1);
        RecordText.clear();
        out.TurnOffRecordMode();
        return !textChunk_.empty();
    }
    TakeRecordText(app_);
    if (!display)
        textChunk_.erase(0, nul + 1);
    else
        textChunk_.erase(nul, 1);
    out.TurnOffRecordMode();
    return !textChunk_.empty();
}

} // namespace mv
