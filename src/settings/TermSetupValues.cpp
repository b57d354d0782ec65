/*
 * Carries the terminal preferences between the running settings and plain dialog values.
 * ShownTermSetup turns settings into list positions and option codes, ConfirmedTermSetup merges
 * the user's edits with the settings of the moment, and TermSetupOK stores most of them and
 * returns the rest. ApplyTermSetup then acts on that result. It has to work from the result's
 * change flags, because by then the settings already hold the new character set and width and no
 * longer show what was different.
 */
#include "settings/TermSetupValues.h"

#include "display/DisplayMemory.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "display/Rendering.h"
#include "forms_inline/FormsInline.h"
#include "platform/DialogEdits.h"

namespace mv {

// The trimmed text of an entry is what becomes the stored language, and ShownTermSetup finds a
// stored language by that text. Changing an entry's spelling would leave settings saved with the
// old one unmatched.
const std::vector<std::string>& LanguageNames()
{
    static const std::vector<std::string> names{" Danish",    " Dutch",   " English",   " Finnish",
                                                " French",    " German",  " Hungarian", " Italian",
                                                " Norwegian", " Portugese", " Spanish", " Swedish"};
    return names;
}

// Only the position counts here: 0 stands for the stored name Roman8 and 1 for Latin1, so the
// order must not change.
const std::vector<std::string>& HostCodeNames()
{
    static const std::vector<std::string> names{" Roman 8/9", " ISO Latin-1"};
    return names;
}

// The position is the stored layout code itself, the same 0, 1 and 2 that reading key 34 produces.
const std::vector<std::string>& KeyboardLayoutNames()
{
    static const std::vector<std::string> names{" Standard Keyboard", " Natural Keyboard",
                                                " Natural Elite Keyboard"};
    return names;
}

TermSetupChoices LoadTermSetup(Settings& s)
{
    // The repair has to come first, because the form uses both Enter codes directly as indexes of
    // its option buttons.
    s.RepairEnterKeys();
    return ShownTermSetup(s);
}

TermSetupChoices ShownTermSetup(const Settings& s)
{
    TermSetupChoices c;
    c.KeyboardEnter = s.KeyboardEnterKey();
    c.NumpadEnter = s.NumpadEnterKey();
    const int width = s.links_.mem->MaxDisplayWidth();
    // A width without an option, such as 100, becomes 0, and no option is selected.
    c.Width = (width == 80 || width == 132 || width == 200) ? width : 0;
    c.WidthEnabled = !s.links_.inlineForms->InTerminalFormsMode();
    c.BlockCursor = s.CursorStyle() != 1;
    c.CapsOnly = s.CapsLockMode();
    c.SmartReturn = s.SmartReturnMode();
    const int layout = s.FunctionKeyLayout();
    c.KeyboardLayoutIndex = (layout >= 0 && layout < int(KeyboardLayoutNames().size())) ? layout : -1;
    c.HostCodeIndex = s.HostCharacterSet() == "Roman8" ? 0 : 1;
    c.LanguageIndex = -1;
    // Compared in upper case and without the leading blank, so a stored "ENGLISH" finds " English"
    // at position 2. A language outside the list leaves -1.
    const std::string upper = settingsfile::Upper(s.Language());
    for (std::size_t i = 0; i < LanguageNames().size(); ++i)
        if (settingsfile::Upper(settingsfile::Trim(LanguageNames()[i])) == upper) c.LanguageIndex = int(i);
    return c;
}

TermSetupChoices ConfirmedTermSetup(const Settings& s, const TermSetupChoices& opened,
                                    const TermSetupChoices& edited)
{
    TermSetupChoices c = TakeEdits(opened, edited, ShownTermSetup(s));
    // Fields leaves WidthEnabled out of the merge, so it is carried over by hand; TermSetupOK
    // needs it to decide whether the width may change.
    c.WidthEnabled = edited.WidthEnabled;
    return c;
}

TermSetupResult TermSetupOK(Settings& s, const TermSetupChoices& c)
{
    TermSetupResult r;
    s.SetCapsLockMode(c.CapsOnly);
    s.SetSmartReturnMode(c.SmartReturn);
    s.SetCursorStyle(c.BlockCursor ? 2 : 1);
    // A layout or language the lists cannot show stays as it is.
    r.KeyboardLayoutChoice = c.KeyboardLayoutIndex >= 0 ? c.KeyboardLayoutIndex : s.FunctionKeyLayout();
    s.SetKeyboardEnterKey(c.KeyboardEnter == 0 ? 0 : 1);
    r.LanguageChoice = (c.LanguageIndex >= 0 && c.LanguageIndex < int(LanguageNames().size()))
                           ? settingsfile::Trim(LanguageNames()[std::size_t(c.LanguageIndex)])
                           : s.Language();
    const std::string hostSet = c.HostCodeIndex == 0 ? "Roman8" : "Latin1";
    // Compared before the new name is stored; after SetHostCharacterSet the two would be equal and
    // the change would go unnoticed.
    r.HostCharacterSetChanged = hostSet != s.HostCharacterSet();
    s.SetHostCharacterSet(hostSet);
    // No selection (-1) or any other code outside 0 to 2 is stored as 0, Return.
    s.SetNumpadEnterKey((c.NumpadEnter >= 0 && c.NumpadEnter <= 2) ? c.NumpadEnter : 0);
    r.DisplayWidthChanged = false;
    // A width of 0, a disabled choice or the width already in force leaves the display alone.
    // Otherwise only the width is set here; the buffers and the window follow in ApplyTermSetup.
    if (c.WidthEnabled && (c.Width == 200 || c.Width == 132 || c.Width == 80) && c.Width != s.links_.mem->MaxDisplayWidth()) {
        s.links_.mem->SetDisplayWidth(c.Width);
        r.DisplayWidthChanged = true;
    }
    // A result starts out as cancelled, and ApplyTermSetup ignores it until this is cleared.
    r.DialogCancelled = false;
    s.ClearDialogCancelled();
    return r;
}

void ApplyTermSetup(Settings& s, const TermSetupResult& r)
{
    if (r.DialogCancelled) return;
    s.SetCursorShape(s.CursorStyle());

    if (r.DisplayWidthChanged) {
        DisplayMemory& m = *s.links_.mem;
        // The new width is already set by TermSetupOK; the buffers and margins are brought in line
        // with it before the window is resized.
        m.ResetBufferWidths();
        m.ClearMargins();
        s.links_.screen->ChangeScreenSize(0);
    }

    // When the list had no selection, TermSetupOK handed back the current layout, so this test is
    // false and nothing is rebuilt.
    if (r.KeyboardLayoutChoice != s.FunctionKeyLayout()) {
        s.SetFunctionKeyLayout(r.KeyboardLayoutChoice);
        s.links_.fkeys->SetFuncKeyColor();
        if (s.links_.inlineForms->InTerminalFormsMode()) s.links_.formResize->PlexaResize();
        s.links_.screen->BuildTermForm();
    }

    // The extended-character table follows both the language and the host's
    // character set.
    bool rebuildExtendChar = r.HostCharacterSetChanged;
    if (s.Language() != r.LanguageChoice) {
        s.SetLanguage(r.LanguageChoice);
        rebuildExtendChar = true;
    }
    if (rebuildExtendChar) s.links_.keyboard->InitExtendChar();

    // Comes last so the group is written with the values set above. The index 0 names no single
    // key, and while writes are held the keys are only noted for later.
    s.UpdateNewSetting("NewTerminalPref", 0);
}

} // namespace mv
