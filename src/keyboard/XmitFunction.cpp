// Editing-key transmission and the host's key remapping.

#include "keyboard/Keyboard.h"
#include "keyboard/KeyRemap.h"
#include "shell/App.h"

#include <limits>

namespace mv {

KeyRemapParams ParseKeyRemapParams(std::string_view params)
{
    KeyRemapParams p;
    long long number = 0;
    bool tooBig = false;
    auto take = [&]() {
        const long long v = number;
        number = 0;
        return v;
    };
    for (std::size_t k = 0; k < params.size(); ++k) {
        const char c = params[k];
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            if (number > std::numeric_limits<int>::max()) tooBig = true;
            if (tooBig) number = 0;
            continue;
        }
        if (tooBig) {
            p.status = -2;
            p.used = k + 1;
            return p;
        }
        switch (c) {
        case 's':
        case 'S':
            if (take() == 1) p.appendCR = false;
            break;
        case 'k':
        case 'K': {
            const long long v = take();
            p.key = ((v >= 33 && v <= 40) || v == 45 || v == 46) ? static_cast<int>(v) : 0;
            break;
        }
        case 'l':
        case 'L': p.length = take(); break;
        default:
            p.status = -2;
            p.used = k + 1;
            return p;
        }
        if (c == 'S' || c == 'K' || c == 'L') {
            p.status = 0;
            p.used = k + 1;
            return p;
        }
    }
    p.status = tooBig ? -2 : 1;
    p.used = params.size();
    return p;
}

int ApplyKeyRemap(std::array<std::string, 257>& KeyRemap, const KeyRemapParams& p,
                  std::string_view payload, long long* missing)
{
    if (p.status != 0) return p.status == 1 ? 0 : -2;
    if (p.length > MaxKeyRemapLength) return -2;
    if (static_cast<long long>(payload.size()) < p.length) {
        if (missing) *missing = p.length - static_cast<long long>(payload.size());
        return -1;
    }
    if (p.key == 0) return -2;
    std::string& entry = KeyRemap[static_cast<std::size_t>(p.key)];
    if (p.length < 1) {
        entry.clear();
    } else {
        entry.assign(payload.data(), static_cast<std::size_t>(p.length));
        if (p.appendCR) entry.push_back('\r');
    }
    return 0;
}

int Keyboard::EscRemapKB(int& i)
{
    HostStream& h = app_.host;
    std::string& seq = h.EscSeqBuffer;
    // Parameters from position 4 (after ESC % f) through position i.
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(std::max(i, 3)), seq.size());
    const KeyRemapParams p = ParseKeyRemapParams(std::string_view(seq).substr(3, end - 3));
    long long missing = 0;
    const std::string_view payload = p.status == 0 ? std::string_view(seq).substr(3 + p.used) : std::string_view();
    const int r = ApplyKeyRemap(KeyRemap, p, payload, &missing);
    if (r == -1) {
        h.EscBytesPending = static_cast<int>(missing);
        return -1;
    }
    seq.clear();
    return r;
}

void Keyboard::XmitFunction(const std::string& OrigBuffer)
{
    Edit& ed = app_.edit;
    if (ed.SelectActive) {
        ed.InitSelect();
        ed.SelectActive = false;
        app_.mem.RowChanged[-1] = -1;
    }
    if (OrigBuffer.empty()) return;
    Comm& comm = app_.comm;
    const int mode = app_.fkeys.XmitMode;
    bool appended = false;
    if (comm.RemoteMode) {
        if (mode & (4 | 1 | 2)) {
            app_.host.ReceiveBuffer += OrigBuffer;
            appended = true;
        } else {
            comm.xmitchar(OrigBuffer, true);
            if (comm.LocalEchoRule()) {
                app_.host.ReceiveBuffer += OrigBuffer;
                appended = true;
            }
        }
    } else {
        app_.host.ReceiveBuffer += OrigBuffer;
        appended = true;
    }
    if (appended) app_.host.PollingCommBuffer();
}

} // namespace mv
