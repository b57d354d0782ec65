// The host's redefinition of the two Enter keys and of the smart Enter mode
// (ESC &f ... P, R and S).

#include "keyboard/BlockText.h"
#include "keyboard/FunctionKeys.h"
#include "host/HostStream.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

// Returns 0 when a definition was stored, -2 when the sequence is refused, and -1 when it is
// incomplete; only then is More set to the number the parser asks for.
int FunctionKeys::DefineEnterKey(const EscSequence& seq, int& More)
{
    const enterkey::Definition d = enterkey::Parse(seq);
    if (d.status == enterkey::Definition::NeedMore) {
        More = d.more;
        return -1;
    }
    if (d.status != enterkey::Definition::Done) return -2;
    Settings& st = *links_.prefs;
    switch (d.target) {
    case enterkey::Definition::MainKey: st.SetKeyboardEnterKey(d.value); break;
    case enterkey::Definition::NumpadKey: st.SetNumpadEnterKey(d.value); break;
    // Reset does not treat both keys alike: the main key goes to 0, while the numpad key takes the
    // parsed value.
    case enterkey::Definition::Reset:
        st.SetKeyboardEnterKey(0);
        st.SetNumpadEnterKey(d.value);
        break;
    case enterkey::Definition::SmartMode:
        st.SetSmartReturnMode(d.value != 0);
        st.UpdateNewSetting(std::string(), 82);  // "Smart Return Mode = "
        break;
    case enterkey::Definition::None: return -2;
    }
    return 0;
}

int FunctionKeys::EscDefineEnterKey(const EscSequence& seq)
{
    HostStream& h = *links_.host;
    int more = 0;
    const int r = DefineEnterKey(seq, more);
    if (r == -1) {
        h.AwaitEscBytes(more);
        return -1;
    }
    // Reached for a refused sequence as well as a completed one; only an incomplete one stays
    // open, waiting for more bytes.
    h.EndInPlaceSequence();
    return r;
}

} // namespace mv
