#pragma once
// The terminal window's side of the values that a form drawn in the
// terminal window changes (/TERM, /TEXTFONTCOLOR): the renderer owns them.

#include "display/InlineFormsPaint.h"

#include <memory>

namespace mv {

class InlineTerminal;
namespace forms {
struct PickRecord;
}

std::unique_ptr<InlineTerminal> MakeInlineTerminalView(const InlineViewLinks& links);

// The position in a pick list's items of its n-th selected text, compared
// in upper case; -1 when none matches.
int InlinePickItem(const forms::PickRecord& p, int n);
// The dark (each component x 0.8) and light (a fifth of the way to white)
// shades of a border colour.
void InlineBorderShades(int color, int& dark, int& light);

} // namespace mv
