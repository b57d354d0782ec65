// ESC &j: the host removes, chooses and restores the key labels, shows its own
// message in their place, sets how that message behaves, and forbids or
// allows the user-key definition command.

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

#include <limits>

namespace mv {

namespace {

// The decimal value of a digit run; -1 when it does not fit in 32 bits.
long long DigitsValue(const std::string& digits)
{
    long long n = 0;
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > std::numeric_limits<int>::max()) return -1;
    }
    return n;
}

std::string Trimmed(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

} // namespace

int FunctionKeys::FuncKeyCntl(const std::string& Commands, const std::string& Payload, int& BytesPending)
{
    App& a = app_;
    Rendering& r = a.render;
    BytesPending = 0;
    std::string param;
    auto showSet = [this](int set) {
        CurFuncPath = set;
        SetFunctionKeys(CurFuncPath);
        FuncKeysVisible = true;
        FuncKeyVisibility();
    };
    for (size_t p = 0; p < Commands.size(); ++p) {
        const char c = Commands[p];
        if (c >= '0' && c <= '9') {
            param += c;
            continue;
        }
        switch (c) {
        case '@':
            FuncKeysVisible = false;
            FuncKeyVisibility();
            CurFuncPath = UserKeySet;
            SetFunctionKeys(CurFuncPath);
            break;
        case 'A':
        case 'a': showSet(3); break;
        case 'B':
        case 'b': showSet(UserKeySet); break;
        case 'C':
        case 'c':
            if (!FuncKeysVisible && (FuncKeyLabelState == 0 || FuncKeyLabelState == 1)) {
                FuncKeysVisible = true;
                FuncKeyVisibility();
            } else if (r.TermMsgPanel.Visible) {
                r.TermMsgPanel.Visible = false;
                r.TerminalWindow_Paint();
            }
            break;
        case 'D':
        case 'd': {
            const long long n = DigitsValue(param);
            FuncKeyLabelState = (n >= 0 && n <= 3) ? static_cast<int>(n) : 0;
            break;
        }
        case 'S':
        case 's': SetDefnFuncKeysEnabled(false); break;
        case 'R':
        case 'r': SetDefnFuncKeysEnabled(true); break;
        case ' ': continue;
        case 'L':
        case 'l': {
            // The message: the parameter's count of characters after the L.
            const long long n = DigitsValue(param);
            if (n < 0 || n > 255) return -2;
            if (static_cast<long long>(Payload.size()) < n) {
                BytesPending = static_cast<int>(n) - static_cast<int>(Payload.size());
                return -1;
            }
            r.TermMessageText = Trimmed(Payload);
            FuncKeysVisible = false;
            FuncKeyVisibility();
            r.TermMsgPanel.Visible = true;
            r.ClearTermMsgPanel();
            r.DisplayTermMsg();
            if (FuncKeyLabelState == 1 || FuncKeyLabelState == 3) {
                if (a.host.BellEnabled) a.host.MVBell();
            }
            return 0;
        }
        default: break;
        }
        param.clear();
    }
    return 0;
}

int FunctionKeys::EscFuncKeyCntl(int& i)
{
    HostStream& h = app_.host;
    const std::string& seq = h.EscSeqBuffer;
    if (i < 3 || i > static_cast<int>(seq.size())) return -2;
    const std::string commands = seq.substr(3, static_cast<size_t>(i - 3));
    const std::string payload = seq.substr(static_cast<size_t>(i));
    int pending = 0;
    const int result = FuncKeyCntl(commands, payload, pending);
    h.EscBytesPending = pending;
    if (result != -1) h.EscSeqBuffer.clear();
    return result;
}

} // namespace mv
