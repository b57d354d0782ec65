// The forms object under a point of the window.

#include "forms/FormsModel.h"
#include "forms/ObjectRects.h"

#include <algorithm>

namespace mv::forms {

int FormsModel::GetMouseCursorIndex(float X, float Y, const FormsView& view)
{
    if (objectCount_ < 1)
        return 0;
    // The view offsets count characters, so they become pixels first: an Xoffset of 10 with a
    // CharWidth of 8 adds 80.
    const float px = X + static_cast<float>(view.Xoffset * view.CharWidth);
    const float py = Y + static_cast<float>(view.Yoffset * view.CharHeight);
    // Indices are 1-based and run downwards, so the highest one wins where areas overlap.
    for (int i = std::min(objectCount_, kMaxObjects); i >= 1; --i) {
        if (EntryListArea(*this, i, view).Contains(px, py))
            return i;
    }
    return 0;
}

} // namespace mv::forms
