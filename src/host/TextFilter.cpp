// The received-text filter: adapts each chunk of displayable text to record
// mode, display-functions mode or normal mode, and acts on DC2 and BEL.

#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "host/ControlChars.h"
#include "keyboard/FunctionKeys.h"

namespace mv {

namespace {

// Names shown in record mode in place of control characters; null for the
// codes that stay (LF, CR, DC1).
const char* const kControlMnemonics[32] = {
    "<null>", "<soh>", "<stx>", "<etx>", "<eot>", "<enq>", "<ack>", "<bell>",
    "<bs>",   "<ht>",  nullptr, "<vt>",  "<ff>",  nullptr, "<so>",  "<si>",
    "<dle>",  nullptr, "<dc2>", "<dc3>", "<dc4>", "<nak>", "<syn>", "<etb>",
    "<can>",  "<em>",  "<sub>", "<esc>", "<fs>",  "<gs>",  "<rs>",  "<us>",
};

} // namespace

void HostStream::HostReadyStep()
{
    FunctionKeys& fk = *links_.userKeys;
    Replies.MarkHostReady();
    fk.HostAnswered();
    if (fk.PendingFuncKey() == -1) return;
    // The held key runs before the text it came in, once the pass has
    // returned.
    if (PassRunning()) RunHeldKeyAfterPass(HeldKeyAt::DC2);
    else fk.RunPendingFuncKey();
}

bool HostStream::FilterActsOn(unsigned char c) const
{
    if (links_.records->RecordModeState() != 0 || links_.modes->DisplayFunctions())
        return c == static_cast<unsigned char>(ctl::DC2);
    return c == static_cast<unsigned char>(ctl::DC2) || c == 7;
}

void HostStream::FilterTextChunk(std::string& chunk)
{
    const int recordState = links_.records->RecordModeState();

    if (recordState != 0) {
        std::string& record = links_.memState->BeginRecordText();
        const int terminator = links_.records->RecordTerminator();
        std::string shown;
        shown.reserve(chunk.size());
        for (std::size_t k = 0; k < chunk.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(chunk[k]);
            if (lastWasLF_ && c == terminator) {
                // The record ends here; the terminator itself goes nowhere.
                PutBack(chunk.substr(k + 1));
                shown.push_back('\0');
                record.push_back('\0');
                if (c == static_cast<unsigned char>(ctl::LF)) lastWasLF_ = false;
                chunk.swap(shown);
                chunkEndedInEsc_ = false;
                return;
            }
            if (c == static_cast<unsigned char>(ctl::LF)) {
                record.push_back(static_cast<char>(c));
                shown.push_back(static_cast<char>(c));
                lastWasLF_ = true;
                continue;
            }
            lastWasLF_ = false;
            if (c == static_cast<unsigned char>(ctl::DC2)) {
                HostReadyStep();
                shown += "<dc2>";
            } else if (c < 32 && kControlMnemonics[c]) {
                record.push_back(static_cast<char>(c));
                shown += kControlMnemonics[c];
            } else {
                record.push_back(static_cast<char>(c));
                shown.push_back(static_cast<char>(c));
            }
        }
        chunk.swap(shown);
        chunkEndedInEsc_ = false;
        return;
    }

    if (links_.modes->DisplayFunctions()) {
        lastWasLF_ = false;
        // An ESC whose printable characters run to the end of the last
        // chunk is still open: the same bytes end the mode however the
        // host's text was cut into receptions.
        inEscSequence_ = chunkEndedInEsc_;
        for (std::size_t k = 0; k < chunk.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(chunk[k]);
            if (c == 17 || c == 18) {
                HostReadyStep();
                inEscSequence_ = false;
            } else if (c == 27) {
                inEscSequence_ = true;
            } else if (c >= 32 && c <= 127) {
                if (inEscSequence_) {
                    if (c == 'Z') {
                        // ESC ... Z ends display-functions mode once the
                        // chunk through the Z is shown; the rest of the
                        // chunk is interpreted under the normal rules.
                        displayFunctionsEnd_ = true;
                        PutBack(chunk.substr(k + 1));
                        chunk.resize(k + 1);
                        inEscSequence_ = false;
                        chunkEndedInEsc_ = false;
                        return;
                    }
                }
            } else {
                inEscSequence_ = false;
            }
        }
        chunkEndedInEsc_ = inEscSequence_;
        return;
    }

    // Normal mode: DC2 and BEL act and go; the control characters that the
    // terminal does not act on are removed. Text before the first control
    // character stays as it is.
    std::size_t first = 0;
    while (first < chunk.size() && static_cast<unsigned char>(chunk[first]) >= 32) ++first;
    std::size_t out = first;
    for (std::size_t k = first; k < chunk.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(chunk[k]);
        if (c < 32) {
            if (c == 18) {
                HostReadyStep();
                continue;
            }
            if (c == 7) {
                if (config_.BellEnabled) MVBell();
                continue;
            }
            if (c <= 6 || c == 11 || c == 12 || c == 16 || c >= 19) continue;
        }
        chunk[out++] = static_cast<char>(c);
    }
    chunk.resize(out);
    chunkEndedInEsc_ = false;
}

} // namespace mv
