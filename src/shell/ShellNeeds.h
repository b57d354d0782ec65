#pragma once
// What the shell uses of the other subsystems: each interface names one
// thing offered, with only the operations the shell calls. The providers
// implement them by inheritance; the application object hands them over
// once everything is made.

#include "edit/ClickGuard.h"
#include "keyboard/ExtendCharMode.h"
#include "output/TraceLog.h"
#include <string>

namespace mv {

class TerminalViewPort;

namespace shell_needs {

// The keyboard's extended-character mode, ended before a menu command's
// window opens (the keyboard).
using ExtendCharMode = ::mv::ExtendCharMode;

// The click that closed a window, let go of (the editor).
using IgnoredClick = ::mv::ClickGuard;

// The terminal window's repaint, its view and the screen it is shown on
// (the renderer).
class TerminalScreen {
public:
    virtual void RequestFullRepaint() = 0;
    virtual TerminalViewPort& View() = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual int ColorDepth() const = 0;
    virtual void SetDisplayMetrics(int width, int height, int depth) = 0;
    virtual bool AdjustFontIndex() = 0;
    virtual void ChangeScreenSize(int Flag) = 0;

protected:
    ~TerminalScreen() = default;
};

// The function-key row's colours against the desktop's palette (the
// function keys).
class KeyRowColours {
public:
    virtual bool CheckSystemColors() = 0;

protected:
    ~KeyRowColours() = default;
};

// The trace that errors and faults are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace shell_needs

} // namespace mv
