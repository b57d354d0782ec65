// Control characters: processed locally (the Ctrl+letter keys are menu
// shortcuts) or transmitted to the host; and the line-drawing commands.

#include "keyboard/Keyboard.h"
#include "shell/WindowPorts.h"
#include "display/Rendering.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

namespace mv {

void Keyboard::ProcessCntlChar_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    prefs_->SetControlCodesTransmitted(false);
    processCntlCharChecked_ = true;
    view_->ShowControlCharactersTransmitted(false);
    prefs_->UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = false;
    shell_->Window().MenusChanged();
}

void Keyboard::XmitCntlChar_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    prefs_->SetControlCodesTransmitted(true);
    processCntlCharChecked_ = false;
    view_->ShowControlCharactersTransmitted(true);
    prefs_->UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = true;
    shell_->Window().MenusChanged();
}

void Keyboard::LineDrawingOn_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    int ch = 14;  // SO
    TerminalWindow_KeyPress(ch);
}

void Keyboard::LineDrawingOff_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    int ch = 15;  // SI
    TerminalWindow_KeyPress(ch);
}

} // namespace mv
