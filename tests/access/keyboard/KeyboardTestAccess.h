#pragma once
// Direct access to the keyboard's entry, pause, remapping and busy fields for
// test and benchmark fixtures that arrange a state in one step (an armed
// extended-character entry, a paused display, a press still running, a
// marked character table). The program itself changes them only through
// Keyboard's operations.

#include "keyboard/Keyboard.h"
#include "platform/FixtureAccess.h"

namespace mv {

struct KeyboardTestAccess : FixtureAccess<Keyboard> {
    int& ExtendCharState = owner.extendCharState_;
    int& ExtendCharCode = owner.extendCharCode_;
    bool& DisplayRunning = owner.displayRunning_;
    double& LastHomeKeyTime = owner.lastHomeKeyTime_;
    bool& KeyPressBusy = owner.keyPressBusy_;
    std::array<std::string, 257>& KeyRemap = owner.keyRemap_;
    int& RepeatKeyAscii = owner.repeatKeyAscii_;
    int& RepeatKeyCount = owner.repeatKeyCount_;
    std::array<int, 257>& ExtendCharTable = owner.extendCharTable_;
};

inline KeyboardTestAccess RawKeyboard(Keyboard& k) { return FixtureView<KeyboardTestAccess>(k); }

} // namespace mv
