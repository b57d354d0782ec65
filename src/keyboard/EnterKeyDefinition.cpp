// The host's redefinition of the two Enter keys and of the smart Enter mode
// (ESC &f ... P, R and S).

#include "keyboard/BlockText.h"
#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

int FunctionKeys::DefineEnterKey(std::string_view params, char letter, std::string_view data, int& More)
{
    const enterkey::Definition d = enterkey::Parse(params, letter, data);
    if (d.status == enterkey::Definition::NeedMore) {
        More = d.more;
        return -1;
    }
    if (d.status != enterkey::Definition::Done) return -2;
    Settings& st = app_.settings;
    switch (d.target) {
    case enterkey::Definition::MainKey: st.KeyboardEnterKey = d.value; break;
    case enterkey::Definition::NumpadKey: st.NumpadEnterKey = d.value; break;
    case enterkey::Definition::Reset:
        st.KeyboardEnterKey = 0;
        st.NumpadEnterKey = d.value;
        break;
    case enterkey::Definition::SmartMode:
        st.SmartReturnMode = d.value != 0;
        st.UpdateNewSetting(std::string(), 82);  // "Smart Return Mode = "
        break;
    case enterkey::Definition::None: return -2;
    }
    return 0;
}

int FunctionKeys::EscDefineEnterKey(int& i)
{
    HostStream& h = app_.host;
    std::string& seq = h.EscSeqBuffer;
    // ESC & f, the parameters, the letter at position i (1-based), the data.
    if (i < 4 || static_cast<std::size_t>(i) > seq.size()) {
        seq.clear();
        return -2;
    }
    const std::string_view all(seq);
    const std::size_t letter = static_cast<std::size_t>(i) - 1;
    int more = 0;
    const int r = DefineEnterKey(all.substr(3, letter - 3), all[letter], all.substr(letter + 1), more);
    if (r == -1) {
        h.EscBytesPending = more;
        return -1;
    }
    seq.clear();
    return r;
}

} // namespace mv
