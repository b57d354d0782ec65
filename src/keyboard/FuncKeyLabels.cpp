// ESC &j: the host removes, chooses and restores the key labels, shows its own
// message in their place, sets how that message behaves, and forbids or
// allows the user-key definition command.

#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "host/HostStream.h"

namespace mv {

namespace {

// Works through the parameters of one ESC &j sequence in order, changing the current key set, the
// row's visibility, the label state and the message panel as it goes. FuncKeyCntl does this and
// answers done, refused or short of bytes. EscFuncKeyCntl passes the missing count to the host
// stream and ends the sequence unless it is still waiting.
std::string Trimmed(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    // Text of blanks alone gives an empty string; without this test substr would start at npos and
    // throw.
    if (a == std::string::npos) return std::string();
    const auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

} // namespace

int FunctionKeys::FuncKeyCntl(const EscSequence& seq, int& BytesPending)
{
    Rendering& r = *links_.view;
    BytesPending = 0;
    const std::string_view Payload = seq.payload;
    auto showSet = [this](int set) {
        curFuncPath_ = set;
        SetFunctionKeys(curFuncPath_);
        funcKeysVisible_ = true;
        FuncKeyVisibility();
    };
    for (const EscParameter& param : seq.params) {
        // A number that does not fit 32 bits reads as -1.
        const long long n = param.fits() ? param.value() : -1;
        switch (param.letter) {
        case '@':
            funcKeysVisible_ = false;
            FuncKeyVisibility();
            curFuncPath_ = UserKeySet;
            SetFunctionKeys(curFuncPath_);
            break;
        case 'A':
        case 'a': showSet(3); break;
        case 'B':
        case 'b': showSet(UserKeySet); break;
        case 'C':
        case 'c':
            // With the row hidden, only label states 0 and 1 bring it back. In states 2 and 3 the
            // branch below just takes the message down.
            if (!funcKeysVisible_ && (funcKeyLabelState_ == 0 || funcKeyLabelState_ == 1)) {
                funcKeysVisible_ = true;
                FuncKeyVisibility();
            } else if (r.TermMsgPanel().Visible) {
                r.SetTermMsgPanelVisible(false);
                r.TerminalWindow_Paint();
            }
            break;
        case 'D':
        case 'd': funcKeyLabelState_ = (n >= 0 && n <= 3) ? static_cast<int>(n) : 0; break;
        case 'S':
        case 's': SetDefnFuncKeysEnabled(false); break;
        case 'R':
        case 'r': SetDefnFuncKeysEnabled(true); break;
        case 'L':
        case 'l': {
            // The message: the parameter's count of characters after the L.
            if (n < 0 || n > 255) return -2;
            // A count of 20 with 12 characters present asks for 8 more. Parameters ahead of the L
            // have already taken effect by then.
            if (static_cast<long long>(Payload.size()) < n) {
                BytesPending = static_cast<int>(n) - static_cast<int>(Payload.size());
                return -1;
            }
            r.SetTermMessage(Trimmed(std::string(Payload)));
            // The flag is cleared first because FuncKeyVisibility takes the panel down whenever
            // the row is shown.
            funcKeysVisible_ = false;
            FuncKeyVisibility();
            r.SetTermMsgPanelVisible(true);
            r.ClearTermMsgPanel();
            r.DisplayTermMsg();
            if (funcKeyLabelState_ == 1 || funcKeyLabelState_ == 3) {
                if (links_.host->BellEnabled()) links_.host->MVBell();
            }
            // The message ends the sequence, so parameters after the L are not acted on.
            return 0;
        }
        default: break;
        }
    }
    return 0;
}

int FunctionKeys::EscFuncKeyCntl(const EscSequence& seq)
{
    HostStream& h = *links_.host;
    int pending = 0;
    const int result = FuncKeyCntl(seq, pending);
    h.AwaitEscBytes(pending);
    // Done (0) and refused (-2) both end the sequence; -1 leaves it open for the missing
    // characters.
    if (result != -1) h.EndInPlaceSequence();
    return result;
}

} // namespace mv
