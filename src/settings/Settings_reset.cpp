// Settings's working state as the main window's load starts it.
#include "settings/Settings.h"

namespace mv {

void Settings::ResetWorkingState()
{
    dialogCancelled_ = false;
    capsLockMode_ = false;
    controlCodeFlag_ = false;
    termConfigSaved_ = false;
    // Not stored: a window without a kept place is centred by the load.
    leftPosition_ = -999;
    topPosition_ = -999;
}

void Settings::SoftResetCursorShape(bool insertModeOn)
{
    if (insertModeOn) {
        savedCursorShape_ = savedCursorShape_ == 1 ? 2 : 1;
        if (cursorShape_ != 0) cursorShape_ = cursorShape_ == 1 ? 2 : 1;
    }
    if (cursorShape_ == 0) cursorShape_ = savedCursorShape_;
}

} // namespace mv
