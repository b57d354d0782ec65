// Control characters: processed locally (the Ctrl+letter keys are menu
// shortcuts) or transmitted to the host; and the line-drawing commands.

#include "keyboard/Keyboard.h"
#include "shell/WindowPorts.h"
#include "display/Rendering.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

namespace mv {

void Keyboard::ProcessCntlChar_Click() { SetControlCharsTransmitted(false); }

void Keyboard::XmitCntlChar_Click() { SetControlCharsTransmitted(true); }

void Keyboard::SetControlCharsTransmitted(bool transmitted)
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    links_.prefs->SetControlCodesTransmitted(transmitted);
    processCntlCharChecked_ = !transmitted;
    links_.view->ShowControlCharactersTransmitted(transmitted);
    links_.prefs->UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = transmitted;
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
