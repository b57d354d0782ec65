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
    links_.prefs->SetControlCodesTransmitted(false);
    processCntlCharChecked_ = true;
    links_.view->ShowControlCharactersTransmitted(false);
    links_.prefs->UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = false;
    links_.shell->Window().MenusChanged();
}

void Keyboard::XmitCntlChar_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    links_.prefs->SetControlCodesTransmitted(true);
    processCntlCharChecked_ = false;
    links_.view->ShowControlCharactersTransmitted(true);
    links_.prefs->UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = true;
    links_.shell->Window().MenusChanged();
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
