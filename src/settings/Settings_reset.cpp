// Settings's working state as the main window's load starts it.
#include "settings/Settings.h"

namespace mv {

void Settings::ResetWorkingState()
{
    DialogCancelled = false;
    CapsLockMode = false;
    ControlCodeFlag = false;
    TermConfigSaved = false;
    // Not stored: a window without a kept place is centred by the load.
    LeftPosition = -999;
    TopPosition = -999;
}

} // namespace mv
