// Editing-key transmission and the host's key remapping.

#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/KeyRemap.h"
#include "keyboard/Keyboard.h"
#include "comm/Comm.h"
#include "edit/Edit.h"
#include "host/HostInput.h"
#include "host/HostStream.h"


namespace mv {

// For 37k1s5L the key is 37, no CR is added, the length is 5, and the capital L ends the reading
// with status 0. With a small l at the end the parameters run out and the status is 1.
KeyRemapParams ReadKeyRemapParams(const EscSequence& seq)
{
    KeyRemapParams p;
    if (seq.body().find(' ') != std::string_view::npos) {
        p.status = -2;
        return p;
    }
    for (const EscParameter& q : seq.params) {
        if (!q.fits() || q.sign != 0) {
            p.status = -2;
            return p;
        }
        // Setting bit 0x20 folds a capital to its small letter, so a difference between the two
        // further down marks the capital that ends the parameters.
        const char lower = static_cast<char>(q.letter | 0x20);
        switch (lower) {
        case 's':
            if (q.value() == 1) p.appendCR = false;
            break;
        case 'k': {
            const int v = q.value();
            // An unsupported key is only noted as 0 here; ApplyKeyRemap refuses it once the string
            // has arrived.
            p.key = ((v >= 33 && v <= 40) || v == 45 || v == 46) ? v : 0;
            break;
        }
        case 'l': p.length = q.value(); break;
        default:
            p.status = -2;
            return p;
        }
        if (q.letter != lower) {
            p.status = 0;
            return p;
        }
    }
    p.status = 1;
    return p;
}

int ApplyKeyRemap(std::array<std::string, 257>& KeyRemap, const KeyRemapParams& p,
                  std::string_view payload, long long* missing)
{
    if (p.status != 0) return p.status == 1 ? 0 : -2;
    // Checked before any waiting, so an overlong string is refused without being collected.
    if (p.length > MaxKeyRemapLength) return -2;
    // With length 5 and 3 characters received, missing becomes 2. This comes before the key check,
    // so the string of an invalid key is still collected as part of the sequence.
    if (static_cast<long long>(payload.size()) < p.length) {
        if (missing) *missing = p.length - static_cast<long long>(payload.size());
        return -1;
    }
    if (p.key == 0) return -2;
    std::string& entry = KeyRemap[static_cast<std::size_t>(p.key)];
    if (p.length < 1) {
        entry.clear();
    } else {
        // Characters beyond the stated length are not stored, and the added CR is not counted in
        // that length.
        entry.assign(payload.data(), static_cast<std::size_t>(p.length));
        if (p.appendCR) entry.push_back('\r');
    }
    return 0;
}

int Keyboard::EscRemapKB(const EscSequence& seq)
{
    HostStream& h = *links_.host;
    const KeyRemapParams p = ReadKeyRemapParams(seq);
    long long missing = 0;
    const std::string_view payload = p.status == 0 ? seq.payload : std::string_view();
    const int r = ApplyKeyRemap(keyRemap_, p, payload, &missing);
    if (r == -1) {
        // Nothing has been stored yet. The parameters are read afresh from seq on each call, so no
        // partial result has to be kept.
        h.AwaitEscBytes(static_cast<int>(missing));
        return -1;
    }
    h.EndInPlaceSequence();
    return r;
}

void Keyboard::XmitFunction(const std::string& OrigBuffer)
{
    Edit& ed = *links_.edit;
    // Done before the test for an empty buffer, so a key with nothing to send still ends the
    // selection.
    if (ed.SelectActive()) {
        ed.EndSelection();
        links_.mem->MarkAllRowsChanged();
    }
    if (OrigBuffer.empty()) return;
    Comm& comm = *links_.line;
    const int mode = links_.fkeys->XmitMode();
    bool appended = false;
    if (comm.RemoteMode()) {
        // Any of the three mode bits keeps the sequence local; otherwise it is transmitted, and
        // also run locally under local echo.
        if (mode & (4 | 1 | 2)) {
            links_.input->AppendLocal(OrigBuffer);
            appended = true;
        } else {
            comm.xmitchar(OrigBuffer, true);
            if (comm.LocalEchoRule()) {
                links_.input->AppendLocal(OrigBuffer);
                appended = true;
            }
        }
    } else {
        links_.input->AppendLocal(OrigBuffer);
        appended = true;
    }
    if (appended) links_.host->PollingCommBuffer();
}

} // namespace mv
