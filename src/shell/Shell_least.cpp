// Least form of the hard reset, until the main window's load step exists:
// the settings part of that step (defaults, the user keys' defaults, the file
// the pointer names read and written back).

#include "shell/App.h"

namespace mv {

void Shell::ResetHard_Click()
{
    Settings& s = app_.settings;
    s.SetDefaults();
    app_.fkeys.InitFunctionKeys();
    s.SettingsFileName = s.GetDefaultFile();
    // After a failed read the user's file is not overwritten with defaults.
    if (s.ReadSettingsFile(s.SettingsFileName) <= 0) {
        const int r = s.CreateSettingsFile(s.SettingsFileName);
        if (r != 0) ReportError("CreateSettingsFile", r, s.SettingsFileName);
    }
}

} // namespace mv
