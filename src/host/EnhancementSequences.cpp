// ESC &d (display enhancement from the cursor) and ESC *d (inverse video of
// the whole screen, cursor off and on).

#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "settings/Settings.h"

#include <cctype>

namespace mv {

// Also called directly for a whole ESC &d sequence read in place, without EscEnhancement. The
// pending row is resolved first, because the steps below work on the cursor's row.
void HostStream::EnhanceFromCursor(char code, bool variant)
{
    DisplayMemory& m = *links_.mem;
    m.ResolvePendingCurRow();
    m.MarkEnhancementAtCursor();
    // The plain look at the start of an empty row is no change.
    const auto emptyRow = [&m](int r) {
        return m.TextBuf1()[r].empty() && m.CntlBuf()[r].empty() && m.ShiftBuf()[r].empty() && m.FormBuf()[r].empty();
    };
    // '@' is dropped only at column 0 of a row whose four buffers are all empty; at column 5, or
    // with anything in the row, it is written.
    if (!(code == '@' && m.CurCol() == 0 && emptyRow(m.CurMemRow()))) m.ModCntlBuf(code, m.CurCol());
    if (config_.EscLogStrap && links_.files->FileNumberOpen(EscTraceFileNumber))
        links_.files->MVFileWrite(std::string(1, static_cast<char>(251)) + "&d" + (variant ? "s" : "") + code + " ",
                                  EscTraceFileNumber);
    // With more input waiting no repaint is asked for here, which spares one per sequence in a
    // burst.
    if (input.empty()) {
        m.MarkScreenChanged();
        links_.painter->RequestRepaint();
    }
}

// Reads up to the first letter that acts; s is only a prefix to it. A sign, digits or a sequence
// of nothing but s is refused before anything changes.
EscResult HostStream::EscEnhancement(const EscSequence& seq)
{
    DisplayMemory& m = *links_.mem;
    bool variant = false;
    for (const EscParameter& p : seq.params) {
        const char ch = p.letter;
        if (p.sign != 0 || p.hasDigits()) return EscResult::Refused;
        if (ch == 's') { variant = true; continue; }
        if (ch == '@' || (ch >= 'A' && ch <= 'O')) {
            char code = ch;
            if (variant) {
                // After s, '@' becomes 'S', the same code a capital S writes. A letter goes to
                // lower case, B to b, only outside format mode; within it B stays B.
                if (ch == '@') code = 'S';
                else if (!links_.modes->FormatMode()) code = static_cast<char>(std::tolower(ch));
            }
            EnhanceFromCursor(code, variant);
            return EscResult::Done;
        }
        if (ch == 'S') {
            if (links_.modes->FormatMode() && config_.BellEnabled) {
                MVBell();
                return EscResult::Done;
            }
            m.ResolvePendingCurRow();
            m.MarkEnhancementAtCursor();
            m.ModCntlBuf('S', m.CurCol());
            if (config_.EscLogStrap && links_.files->FileNumberOpen(EscTraceFileNumber))
                links_.files->MVFileWrite(std::string(1, static_cast<char>(251)) + "&dS ", EscTraceFileNumber);
            return EscResult::Done;
        }
        return EscResult::Refused;
    }
    return EscResult::Refused;
}

EscResult HostStream::EscScreenMode(const EscSequence& seq)
{
    Settings& st = *links_.settings;
    for (const EscParameter& p : seq.params) {
        const char ch = p.letter;
        const bool none = !p.hasDigits();
        const int n = p.value();
        switch (ch) {
        case 'e':
        case 'E':
            // Only 1 turns inverse video on; a missing number turns it off, like any other.
            st.SetInverseVideo(!none && n == 1);
            links_.painter->ChangeColorButton(0);
            break;
        case 'q':
        case 'Q':
            // A missing number is a case of its own: q without one shows the cursor, while 1 picks
            // shape 2 and any other number, 0 included, shape 1.
            if (none) {
                st.ShowCursorShape();
                links_.painter->ResetBlinkPhase();
                links_.mem->MarkScreenChanged();
                links_.painter->RequestRepaint();
            } else {
                st.SetCursorShape(n == 1 ? 2 : 1);
            }
            break;
        case 'r':
        case 'R':
            if (none) st.HideCursorShape();
            break;
        default: break;
        }
    }
    return EscResult::Done;
}

} // namespace mv
