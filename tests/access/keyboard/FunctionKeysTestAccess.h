#pragma once
// Direct access to the function keys' modes, key-row and waiting-key fields
// for test, benchmark and fuzz fixtures that arrange a state in one step (a
// mode switched on without its caption, a key waiting for the host, marked
// captions). The program itself changes them only through FunctionKeys'
// operations.

#include "keyboard/FunctionKeys.h"

namespace mv {

struct FunctionKeysTestAccess {
    explicit FunctionKeysTestAccess(FunctionKeys& f)
        : XmitMode(f.xmitMode_), FormatMode(f.formatMode_), DisplayFunctions(f.displayFunctions_),
          FuncKeysVisible(f.funcKeysVisible_), FuncKeyLabelState(f.funcKeyLabelState_),
          FuncKeyEnabled(f.funcKeyEnabled_), CntlLabel1(f.cntlLabel1_), CntlLabel2(f.cntlLabel2_),
          FuncKeyLabel1(f.funcKeyLabel1_), FuncKeyLabel2(f.funcKeyLabel2_), PendingFuncKey(f.pendingFuncKey_),
          UserKeyWaiting(f.userKeyWaiting_), UserKeyAwaitingHost(f.userKeyWaiting_),
          UserKeyDepth(f.userKeyDepth_)
    {
    }
    int& XmitMode;
    bool& FormatMode;
    bool& DisplayFunctions;
    bool& FuncKeysVisible;
    int& FuncKeyLabelState;
    std::array<std::array<bool, FunctionKeys::KeysPerSet>, FunctionKeys::KeySets>& FuncKeyEnabled;
    std::array<std::string, FunctionKeys::KeysPerSet>& CntlLabel1;
    std::array<std::string, FunctionKeys::KeysPerSet>& CntlLabel2;
    FunctionKeys::CaptionTable& FuncKeyLabel1;
    FunctionKeys::CaptionTable& FuncKeyLabel2;
    int& PendingFuncKey;
    bool& UserKeyWaiting;
    bool& UserKeyAwaitingHost;  // the same flag under the host side's name
    int& UserKeyDepth;
};

inline FunctionKeysTestAccess RawFunctionKeys(FunctionKeys& f) { return FunctionKeysTestAccess(f); }

} // namespace mv
