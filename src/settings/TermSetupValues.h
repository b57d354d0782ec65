#pragma once
// The terminal preferences dialog without its window: what it shows for the
// current settings, what its OK stores, and how a confirmed dialog is
// brought into the running terminal and the settings file.

#include <string>
#include <tuple>
#include <vector>

namespace mv {

class Settings;

// What the preferences dialog's controls hold.
struct TermSetupChoices {
    int Width = 80;              // the selected width option: 200, 132, 80, or 0 none
    bool WidthEnabled = true;    // the width options can be chosen
    int NumpadEnter = 0;         // 0 Return, 1 Enter, 2 Tab, -1 none selected
    int KeyboardEnter = 0;       // 0 Return, 1 Enter
    bool CapsOnly = false;
    bool SmartReturn = true;
    bool BlockCursor = false;
    int LanguageIndex = -1;      // position in LanguageNames(), -1 none
    int HostCodeIndex = 0;       // 0 Roman 8/9, 1 ISO Latin-1
    int KeyboardLayoutIndex = 0; // position in KeyboardLayoutNames(), -1 none

    // The values a confirmed dialog takes from the user or from the settings
    // (TakeEdits); whether the width can be chosen is the dialog's own state.
    template <class Self>
    static auto Fields(Self& c)
    {
        return std::tie(c.Width, c.NumpadEnter, c.KeyboardEnter, c.CapsOnly, c.SmartReturn, c.BlockCursor,
                        c.LanguageIndex, c.HostCodeIndex, c.KeyboardLayoutIndex);
    }
};

// What a closed preferences dialog hands to the menu command.
struct TermSetupResult {
    bool DialogCancelled = true;
    bool DisplayWidthChanged = false;
    int KeyboardLayoutChoice = 0;
    std::string LanguageChoice;
    bool HostCharacterSetChanged = false;
};

// The lists' entries as shown (each begins with a blank); position = code.
const std::vector<std::string>& LanguageNames();
const std::vector<std::string>& HostCodeNames();
const std::vector<std::string>& KeyboardLayoutNames();

// The dialog's controls for the current settings. An Enter-key code out of
// range is repaired to 0 (Return) here, whatever the dialog's outcome.
TermSetupChoices LoadTermSetup(Settings& s);
// The same without the repair: what the controls would show for the
// settings as they stand.
TermSetupChoices ShownTermSetup(const Settings& s);

// What the dialog's OK stores: the choices the user changed since the dialog
// opened with `opened`, and for every other one the settings as they stand
// now (the host may have changed them while the dialog was up).
TermSetupChoices ConfirmedTermSetup(const Settings& s, const TermSetupChoices& opened,
                                    const TermSetupChoices& edited);

// The dialog's OK: stores caps-only, smart Enter, the cursor style, the two
// Enter keys, the host character set and the width, and hands over what the
// menu command must still apply.
TermSetupResult TermSetupOK(Settings& s, const TermSetupChoices& choices);

// Applies a confirmed dialog to the running terminal: the cursor shape, a
// new width (display memory and the window rebuilt), the keyboard layout,
// the extended-character table for a new language or host character set;
// then rewrites the "NewTerminalPref" group of the settings file. Nothing
// for a cancelled dialog.
void ApplyTermSetup(Settings& s, const TermSetupResult& result);

} // namespace mv
