// ESC &f sequences ending in B, D, E, K or L: user-key definitions (the
// attribute, the two-line caption and the string that follow the
// terminator), user-key and Enter execution, and the configuration
// snapshot's save and restore.

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "host/Roman8Bridge.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

namespace {
enum class Minus { Clear, Set, ClearString };  // ClearString: -1l was given
} // namespace

int HostStream::EscDefineUserKey(int& i)
{
    FunctionKeys& fk = app_.fkeys;
    const std::string seq = EscSeqBuffer;  // read in place; the payload follows position i
    if (i < 4 || i > static_cast<int>(seq.size()))
        return -2;

    int attribute = 0;
    int keyNumber = 0;
    int captionLength = 0;
    int stringLength = 1;
    Minus minus = Minus::Clear;
    std::string number;
    long long n = 0;
    auto clearMinusAfterParameter = [&] {
        if (minus != Minus::ClearString)
            minus = Minus::Clear;
    };

    for (int pos = 4; pos <= i; ++pos) {
        const char c = seq[static_cast<size_t>(pos - 1)];
        if (c >= '0' && c <= '9') {
            number += c;
            continue;
        }
        if (c == '-') {
            if (minus != Minus::ClearString)
                minus = Minus::Set;
            continue;
        }
        if (c == ' ')
            continue;
        n = config_params::NumberValue(number);
        switch (c) {
        case 'a':
            attribute = (n >= 0 && n <= 2) ? static_cast<int>(n) : 2;
            clearMinusAfterParameter();
            break;
        case 'k':
        case 'K':
            keyNumber = static_cast<int>(std::min(n, 1000LL));
            clearMinusAfterParameter();
            break;
        case 'd':
        case 'D':
            captionLength = static_cast<int>(std::clamp(n, 0LL, 16LL));
            clearMinusAfterParameter();
            break;
        case 'l':
        case 'L':
            if (minus == Minus::Set && n == 1) {
                minus = Minus::ClearString;
                stringLength = 0;
            } else {
                stringLength = static_cast<int>(std::clamp(n, 0LL, 255LL));
            }
            break;
        case 'b':
        case 'B':
            app_.settings.SaveTermConfig(n == 1 ? 0 : -1);
            minus = Minus::Clear;
            break;
        case 'E':
            break;
        default:
            minus = Minus::Clear;
            break;
        }
        if (pos < i)
            number.clear();
    }

    const char terminator = seq[static_cast<size_t>(i - 1)];
    if (terminator == 'B')
        return 0;
    if (terminator == 'E') {
        EscSeqBuffer.clear();
        if (minus == Minus::Set) {
            if (n != 1)
                return -2;
            if (app_.render.InsertStatus.Visible)
                app_.keyboard.SetInsertStatus();
            fk.ExecEnterKey();
            return 0;
        }
        int key = static_cast<int>(n) - 1;
        if (n < 1 || n > 8)
            key = 0;
        const double now = app_.platform.MonotonicSeconds();
        if (now - HostKeyBurstStart_ > 1.0) {
            HostKeyBurstStart_ = now;
            HostKeyBurstCount_ = 0;
        }
        if (++HostKeyBurstCount_ > MaxHostKeyRunsPerSecond)
            return 0;  // consumed without running: a key that keeps running itself
        fk.ExecFuncKey(FunctionKeys::UserKeySet, key, 0);
        return 0;
    }

    // A definition (D, K or L). The host numbers the keys f1 to f8 as 1 to 8
    // (as the terminal reports them and executes them); 0 and any other
    // number define f1.
    const int key = (keyNumber >= 1 && keyNumber <= 8) ? keyNumber - 1 : 0;
    if (captionLength + stringLength > 255)
        stringLength = 255 - captionLength;
    const int needed = i + captionLength + stringLength;
    if (static_cast<int>(seq.size()) < needed) {
        EscBytesPending = needed - static_cast<int>(seq.size());
        return -1;
    }
    const bool roman8 = app_.settings.HostCharacterSet == "Roman8";
    auto fromHost = [&](std::string text) { return roman8 ? Roman8ToInternal(app_, text) : text; };

    fk.UserKeyAttr[static_cast<size_t>(key)] = attribute;
    if (captionLength > 0) {
        const std::string caption = fromHost(seq.substr(static_cast<size_t>(i), static_cast<size_t>(captionLength)));
        fk.SetCaption(1, FunctionKeys::UserKeySet, key, caption.substr(0, 8));
        fk.SetCaption(2, FunctionKeys::UserKeySet, key, caption.size() > 8 ? caption.substr(8) : std::string());
    }
    if (minus == Minus::ClearString) {
        fk.UserKeyString[static_cast<size_t>(key)].clear();
    } else if (stringLength > 0) {
        const std::string text = seq.substr(static_cast<size_t>(i + captionLength),
                                            static_cast<size_t>(std::min(stringLength, 80)));
        fk.UserKeyString[static_cast<size_t>(key)] = fromHost(text);
    }
    app_.settings.UpdateNewSetting("", 73 + key);
    return 0;
}

} // namespace mv
