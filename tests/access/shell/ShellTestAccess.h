#pragma once
// Direct access to the shell's start-up, heartbeat and file-naming state for
// test and benchmark fixtures that arrange a state in one step (a script's
// own connection, a screen the heartbeat measured, a reseeded name
// generator). The program itself changes them only through Shell's
// operations.

#include "shell/Shell.h"

namespace mv {

struct ShellTestAccess {
    explicit ShellTestAccess(Shell& s)
        : ScriptAutoConnect(s.scriptAutoConnect_), LoadRunning(s.loadRunning_), ScriptActive(s.scriptActive_), HeartbeatEnabled(s.heartbeatEnabled_),
          SystemMenuReduced(s.systemMenuReduced_), ButtonLightColor(s.buttonLightColor_), ButtonFaceColor(s.buttonFaceColor_),
          LastScreenWidthPixels(s.lastScreenWidthPixels_),
          LastColorDepth(s.lastColorDepth_), MenuTextColor(s.menuTextColor_),
          TempNameRandom(s.Files().TempNameRandom())
    {
    }
    bool& ScriptAutoConnect;
    bool& LoadRunning;  // the main window's load is under way
    bool& ScriptActive;
    bool& HeartbeatEnabled;
    bool& SystemMenuReduced;
    int& ButtonLightColor;
    int& ButtonFaceColor;
    int& LastScreenWidthPixels;
    int& LastColorDepth;
    int& MenuTextColor;
    std::mt19937& TempNameRandom;
};

inline ShellTestAccess RawShell(Shell& s) { return ShellTestAccess(s); }

} // namespace mv
