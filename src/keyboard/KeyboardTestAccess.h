#pragma once
// Direct access to the keyboard's entry, pause, remapping and busy fields for
// test and benchmark fixtures that arrange a state in one step (an armed
// extended-character entry, a paused display, a press still running, a
// marked character table). The program itself changes them only through
// Keyboard's operations.

#include "keyboard/Keyboard.h"

namespace mv {

struct KeyboardTestAccess {
    explicit KeyboardTestAccess(Keyboard& k)
        : ExtendCharState(k.extendCharState_), ExtendCharCode(k.extendCharCode_), DisplayRunning(k.displayRunning_),
          LastHomeKeyTime(k.lastHomeKeyTime_), KeyPressBusy(k.keyPressBusy_), KeyRemap(k.keyRemap_),
          RepeatKeyAscii(k.repeatKeyAscii_), RepeatKeyCount(k.repeatKeyCount_), ExtendCharTable(k.extendCharTable_)
    {
    }
    int& ExtendCharState;
    int& ExtendCharCode;
    bool& DisplayRunning;
    double& LastHomeKeyTime;
    bool& KeyPressBusy;
    std::array<std::string, 257>& KeyRemap;
    int& RepeatKeyAscii;
    int& RepeatKeyCount;
    std::array<int, 257>& ExtendCharTable;
};

inline KeyboardTestAccess RawKeyboard(Keyboard& k) { return KeyboardTestAccess(k); }

} // namespace mv
