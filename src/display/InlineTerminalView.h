#pragma once
// The terminal window's side of the values that a form drawn in the
// terminal window changes (/TERM, /TEXTFONTCOLOR): the renderer owns them.

#include <memory>

namespace mv {

class App;
class InlineTerminal;

std::unique_ptr<InlineTerminal> MakeInlineTerminalView(App& app);

} // namespace mv
