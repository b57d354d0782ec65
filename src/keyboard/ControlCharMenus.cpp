// Control characters: processed locally (the Ctrl+letter keys are menu
// shortcuts) or transmitted to the host; and the line-drawing commands.

#include "keyboard/Keyboard.h"
#include "shell/App.h"

namespace mv {

void Keyboard::ProcessCntlChar_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    app_.settings.SetControlCodesTransmitted(false);
    processCntlCharChecked_ = true;
    app_.render.ShowControlCharactersTransmitted(false);
    app_.settings.UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = false;
    if (app_.shell.window.menusChanged) app_.shell.window.menusChanged();
}

void Keyboard::XmitCntlChar_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    app_.settings.SetControlCodesTransmitted(true);
    processCntlCharChecked_ = false;
    app_.render.ShowControlCharactersTransmitted(true);
    app_.settings.UpdateNewSetting("", 29);
    xmitCntlCharChecked_ = true;
    if (app_.shell.window.menusChanged) app_.shell.window.menusChanged();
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
