// Colour schemes: the 13 schemes with their inverse variants for rich and
// basic displays, and the controls that step through them.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

namespace mv {

namespace {

// Written as RRGGBB; stored as red + 256 * green + 65536 * blue.
constexpr int C(int rrggbb)
{
    // Red and blue change places and green stays where it is: C(0xFFC000) gives 0xFF + 0xC000 + 0
    // = 0x00C0FF.
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

// In both tables invBack repeats text and invText repeats back. invHalf is chosen separately: row
// 0 of kRich has half CF9400 but invHalf AF7400.
struct Scheme { int back, text, half, invBack, invText, invHalf; };

// The same index picks a row here or in kBasic, so both need the same number of rows, and the
// range check in SchemeColors has the last index, 12, written in.
const Scheme kRich[13] = {
    {C(0x000000), C(0xFFC000), C(0xCF9400), C(0xFFC000), C(0x000000), C(0xAF7400)},
    {C(0x000000), C(0xFFFF00), C(0xC0C000), C(0xFFFF00), C(0x000000), C(0xA0A000)},
    {C(0x000000), C(0xB0FF00), C(0x80C000), C(0xB0FF00), C(0x000000), C(0x70A000)},
    {C(0x000000), C(0x00FFFF), C(0x00C0C0), C(0x00FFFF), C(0x000000), C(0x00A0A0)},
    {C(0x000000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x000000), C(0xA0A0A0)},
    {C(0x000080), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x000080), C(0xA0A0A0)},
    {C(0x007000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x007000), C(0xA0A0A0)},
    {C(0x808000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x808000), C(0xA0A0A0)},
    {C(0x800000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x800000), C(0xA0A0A0)},
    {C(0xFFFFFF), C(0x000000), C(0x808080), C(0x000000), C(0xFFFFFF), C(0xC0C0C0)},
    {C(0xF8FCFF), C(0x000080), C(0x008080), C(0x000080), C(0xF8FCFF), C(0x00C0C0)},
    {C(0xFFF8F0), C(0x800000), C(0x808000), C(0x800000), C(0xFFF8F0), C(0xC0C000)},
    {C(0xFAEBD7), C(0x600000), C(0x804040), C(0x600000), C(0xFAEBD7), C(0xD09080)},
};

// Each colour component here is 00, 80, C0 or FF, without the in-between shades of kRich.
const Scheme kBasic[13] = {
    {C(0x000000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x000000), C(0x808080)},
    {C(0x000000), C(0xFFFF00), C(0x808000), C(0xFFFF00), C(0x000000), C(0x808000)},
    {C(0x000000), C(0x00FF00), C(0x008000), C(0x00FF00), C(0x000000), C(0x008000)},
    {C(0x000000), C(0x00FFFF), C(0x008080), C(0x00FFFF), C(0x000000), C(0x008080)},
    {C(0x000000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x000000), C(0x808080)},
    {C(0x000080), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x000080), C(0xC0C0C0)},
    {C(0x008000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x008000), C(0xC0C0C0)},
    {C(0x808000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x808000), C(0xC0C0C0)},
    {C(0x800000), C(0xFFFFFF), C(0xC0C0C0), C(0xFFFFFF), C(0x800000), C(0xC0C0C0)},
    {C(0xFFFFFF), C(0x000000), C(0x808080), C(0x000000), C(0xFFFFFF), C(0xC0C0C0)},
    {C(0xFFFFFF), C(0x000080), C(0x008080), C(0x000080), C(0xFFFFFF), C(0x008080)},
    {C(0xFFFFFF), C(0x008000), C(0x808000), C(0x008000), C(0xFFFFFF), C(0x808000)},
    {C(0xFFFFFF), C(0x800000), C(0x808000), C(0x800000), C(0xFFFFFF), C(0x808000)},
};

} // namespace

const std::array<const char*, 13> Rendering::ColorSchemeNames = {
    "aok", "yok", "gok", "bok", "wok", "wob", "wog", "woy", "wor", "kow", "bow", "boc", "bob"};

void Rendering::SchemeColors(int index, bool inverse, bool rich, int& back, int& text, int& half)
{
    // A bad index leaves the three outputs untouched, so UpdateColorScheme then goes on with the
    // colours it had.
    if (index < 0 || index > 12) return;
    const Scheme& s = rich ? kRich[index] : kBasic[index];
    // Index 0, rich and inverse, gives back FFC000, text 000000 and half AF7400.
    back = inverse ? s.invBack : s.back;
    text = inverse ? s.invText : s.text;
    half = inverse ? s.invHalf : s.half;
}

void Rendering::UpdateColorScheme()
{
    const Settings& st = *links_.settings;
    // A depth of 8 bits or less takes the basic table, 9 or more the rich one. This runs first
    // because the message and drawing colours below are copied from its results.
    SchemeColors(st.ColorIndex(), st.InverseVideo() != 0, colorDepth_ > 8, termBackColor_, termTextColor_,
                 halfBrightColor_);
    // With forms mode on, the message panel is light grey on black whatever the scheme; otherwise
    // it follows the scheme.
    if (Forms().ModeOn()) {
        termMsgBackColor_ = C(0x000000);
        termMsgForeColor_ = C(0xC0C0C0);
    } else {
        termMsgBackColor_ = termBackColor_;
        termMsgForeColor_ = termTextColor_;
    }
    // A visible panel still shows the old colours, so it is cleared and written again once the new
    // ones are set.
    if (termMsgPanel_.Visible) {
        ClearTermMsgPanel();
        DisplayTermMsg();
    }
    mainBackColor_ = termBackColor_;
    curTextColor_ = termTextColor_;
    // The text is the same but its colours are not, so all rows are marked as changed before
    // DisplayTermScreen draws. The copy to the window comes last, when the picture is complete.
    links_.mem->MarkAllRowsChanged();
    links_.mem->MarkScreenChanged();
    DisplayTermScreen();
    CopyPictureToWindow();
}

void Rendering::ChangeColorButton(int Button)
{
    // 1 steps forward and 2 back. Another value, such as the 0 from InvertColor_Click, keeps the
    // scheme and only applies the settings again.
    if (Button == 1) links_.settings->NextColorScheme();
    else if (Button == 2) links_.settings->PreviousColorScheme();
    UpdateColorScheme();
}

void Rendering::SetColorButtonEnabled(bool on)
{
    colorButton_.Enabled = on;
    colorButton_.Caption = on ? "color" : "";
}

void Rendering::ColorButton_MouseUp(int, int Shift)
{
    if (!colorButton_.Enabled) return;
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    // A plain click steps forward; with any modifier set in Shift it steps back.
    ChangeColorButton(Shift == 0 ? 1 : 2);
    links_.settings->UpdateNewSetting("", 11);
    // Only the button's handler gives the focus back to the terminal and clears the pending click;
    // the two handlers below just step the scheme.
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::ColorNext_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    ChangeColorButton(1);
    links_.settings->UpdateNewSetting("", 11);
}

void Rendering::ColorPrev_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    ChangeColorButton(2);
    links_.settings->UpdateNewSetting("", 11);
}

void Rendering::InvertColor_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    // The toggle has to come before the refresh, since UpdateColorScheme reads InverseVideo from
    // the settings.
    links_.settings->ToggleInverseVideo();
    ChangeColorButton(0);
    links_.settings->UpdateNewSetting("", 14);
}

} // namespace mv
