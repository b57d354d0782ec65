// Display width and device control sequences: ESC &w (repaint requests and
// the line width with the window geometry that follows from it) and ESC &p
// (record destinations, logging, record mode and the device-status request).

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "display/ViewPort.h"
#include "forms_inline/FormsInline.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <cmath>

namespace mv {

using config_params::ForEachParameter;
using config_params::Upper;

namespace {

// Lowers the font one step when above the smallest, applying it.
void LowerFont(const HostDialogue::Links& links)
{
    if (links.settings->FontIndex() > 0) {
        links.settings->SetFontIndex(links.settings->FontIndex() - 1);
        links.sizing->SetFontValues();
    }
}

// Undoes the steps down that an earlier width change made, so each fitting starts from the saved
// font and the steps do not add up.
void RestoreUserFont(const HostDialogue::Links& links)
{
    if (links.settings->FontIndex() != links.settings->SavedFontIndex()) {
        links.settings->RestoreFontIndex();
        links.sizing->SetFontValues();
    }
}

// Sets the width in display memory, then fits the window: state 0 takes at most one font step and
// shifts the window back onto the screen, state 2 steps the font down until 24 rows fit, and any
// other state changes display memory only.
void SetLineWidth(const HostDialogue::Links& links, long long n)
{
    DisplayMemory& m = *links.memState;
    Rendering& r = *links.sizing;
    // 80 and 132 are taken as they are; any other number, 0 or 100 say, gives 200.
    m.SetDisplayWidth(n == 80 ? 80 : n == 132 ? 132 : 200);
    m.ClearMargins();
    m.ResetBufferWidths();
    if (links.inlineForms->InTerminalFormsMode())
        return;
    const int width = m.MaxDisplayWidth();
    int rows = 0;
    int cols = 0;
    if (r.Window().WindowState == 0) {
        RestoreUserFont(links);
        r.SetScreenDimensions(r.ScreenRows(), width);
        r.GetTermDimensions(rows, cols);
        // Columns count only when 24 rows fit. At width 132, a window of 30 rows by 110 columns
        // takes one step down, and the result is not measured again.
        if (rows < 24)
            LowerFont(links);
        else if (cols < (width == 80 ? 75 : 120))
            LowerFont(links);
        r.ChangeScreenSize(0);
        const double screenTwips = static_cast<double>(r.ScreenWidth()) * r.TwipsPerPixelX();
        // In twips: on a screen 28800 wide, a window at 10000 that is 20000 wide ends at 30000, so
        // its left edge moves to 8800. A window wider than the screen starts at 0.
        if (r.Window().Left + r.Window().Width > screenTwips) {
            const double left = std::nearbyint(screenTwips - r.Window().Width);  // halves to even
            r.SetWindowOrigin(left < 0 ? 0 : left, r.Window().Top);
            r.View().ApplyWindowGeometry();
        }
    } else if (r.Window().WindowState == 2) {
        RestoreUserFont(links);
        r.GetTermDimensions(rows, cols);
        // Each step needs a new measurement for the next test. The loop also ends at the smallest
        // font, even with fewer than 24 rows; the column test below can then take one step more.
        while (links.settings->FontIndex() > 0 && rows < 24) {
            LowerFont(links);
            r.GetTermDimensions(rows, cols);
        }
        if (cols < (width == 80 ? 78 : 120))
            LowerFont(links);
        r.ChangeScreenSize(0);
    }
}

} // namespace

EscResult HostDialogue::EscDisplayWidth(const EscSequence& seq)
{
    DisplayMemory& m = *links_.mem;
    ForEachParameter(seq, [&](char c, long long n) {
        switch (Upper(c)) {
        case 'F':
            if (n == 3) {
                m.MarkBackgroundChanged();
                m.MarkScreenChanged();
                links_.painter->RequestRepaint();
            } else {
                m.MarkAllRowsChanged();
                m.MarkScreenChanged();
            }
            return true;
        case 'X':
            SetLineWidth(links_, n);
            return true;
        default:
            return false;
        }
    });
    return EscResult::Done;
}

// Parameters are gathered first and acted on afterwards, destinations before the function, so a
// log started here already finds the destinations named in the same sequence, whichever came
// first. Only the ^ request is handled while reading.
EscResult HostDialogue::EscDeviceControl(const EscSequence& seq)
{
    host_needs::RecordModes& out = *links_.records;
    bool display = false;
    bool printer = false;
    bool file = false;
    long long function = 0;
    long long pValue = 0;
    ForEachParameter(seq, [&](char c, long long n) {
        switch (Upper(c)) {
        case 'D':
        case 'U':
            if (n == 3)
                display = true;
            else if (n == 4 || n == 6)
                printer = true;
            else if (n == 5)
                file = true;
            return true;
        case 'P':
            pValue = n;
            return true;
        case 'C':
            function = n;
            return true;
        case '^':
            if (n == 4)
                SendOrDeferStatus(13, 6, 4);
            else if (n == 6)
                SendOrDeferStatus(14, 6, 6);
            return true;
        default:
            return false;
        }
    });
    if (display || printer || file) {
        // The destinations add up as bits: display and printer make 3, printer and file 6. They
        // replace the earlier set; a sequence that names none leaves it alone.
        out.SetRecordDestinations((display ? 1 : 0) + (printer ? 2 : 0) + (file ? 4 : 0));
        links_.modes->UpdateToDisplayKey();
        links_.modes->UpdateToPrinterKey();
        links_.modes->UpdateToFileKey();
    }
    // Logging of this type (1 bottom, 2 top) starts, or the other type's turns into it.
    const auto logAs = [&](int type) {
        // 3 - type is the other type. For type 1, state 0 starts a log, state 2 switches it and
        // state 1 lets it run on.
        if (out.RecordDestinations() <= 0) return;
        if (out.LogState() == 0)
            out.TurnOnLogging(type);
        else if (out.LogState() == 3 - type)
            out.SwitchLogType(type);
    };
    switch (function) {
    case 11:
        logAs(1);
        break;
    case 12:
        logAs(2);
        break;
    // The effect carries the type logging now, because inside a pass the log is closed only after
    // the pass has returned. In state 0 nothing is posted.
    case 13:
        // The log's print job lets events run: the outbox's.
        if (out.LogState() == 2)
            host().outbox.Post({.kind = Effect::Kind::EndLogging, .logType = 2});
        else if (out.LogState() == 1)
            host().outbox.Post({.kind = Effect::Kind::EndLogging, .logType = 1});
        break;
    case 20:
        // Without a P parameter the value is 0, so function 20 alone does nothing. With record
        // mode already on, or with no destination, only the terminator changes.
        if (pValue >= 1 && pValue <= 127) {
            out.SetRecordTerminator(static_cast<int>(pValue));
            if (out.RecordDestinations() > 0 && out.RecordModeState() == 0) {
                out.TurnOnRecordMode();
                links_.keys->SetKeyboardLocked(true);
                out.LockRecordMode();
            }
        }
        break;
    default:
        break;
    }
    return EscResult::Done;
}

} // namespace mv
