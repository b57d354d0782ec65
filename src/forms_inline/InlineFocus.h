#pragma once
// Focus movement among the objects of a form drawn in the terminal window:
// the tab-order words and the geometric searches of the arrow keys. Headless.

#include <string>

namespace mv {

class InlineObjects;

namespace inline_focus {

// The rectangle the arrow searches compare, in base pixels (no font scale).
struct SearchBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The search rectangle of ObjectList position pos; false for a click map,
// an empty position or one outside the list.
bool SearchRect(const InlineObjects& objs, int pos, SearchBox& r);

// Moves CurFocusObj and TabIndex by a direction word (case ignored): HOME,
// END, PREVIOUS, NEXT by the tab order; UP, DOWN, LEFT, RIGHT by position.
// Any other word changes nothing.
void MoveCurFocus(InlineObjects& objs, const std::string& word);

} // namespace inline_focus

} // namespace mv
