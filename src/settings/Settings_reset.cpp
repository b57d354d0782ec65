// Settings's working state as the main window's load starts it.
#include "settings/Settings.h"

namespace mv {

void Settings::ResetWorkingState()
{
    dialogCancelled_ = false;
    CapsLockMode = false;
    ControlCodeFlag = false;
    TermConfigSaved = false;
    // Not stored: a window without a kept place is centred by the load.
    LeftPosition = -999;
    TopPosition = -999;
}

void Settings::SoftResetCursorShape(bool insertModeOn)
{
    if (insertModeOn) {
        SavedCursorShape = SavedCursorShape == 1 ? 2 : 1;
        if (CursorShape != 0) CursorShape = CursorShape == 1 ? 2 : 1;
    }
    if (CursorShape == 0) CursorShape = SavedCursorShape;
}

} // namespace mv
