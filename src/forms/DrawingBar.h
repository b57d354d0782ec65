#pragma once
// Drawing lets no events run. Drawing into the form's layers shows nothing
// until the window paints, so a step that let events run between two of its
// rectangles would only open the door to a forms tick, a click or a timer
// that rebuilds the objects the drawing is reading. While a bar lives, such
// a step is refused and reported as a fault. Without a platform (a form
// drawn by a tool, without a window) it does nothing.

#include "platform/Platform.h"

#include <optional>

namespace mv::forms {

class DrawingBar {
public:
    explicit DrawingBar(Platform* platform)
    {
        if (platform) bar_.emplace(*platform);
    }
    DrawingBar(const DrawingBar&) = delete;
    DrawingBar& operator=(const DrawingBar&) = delete;

private:
    std::optional<Platform::NoEvents> bar_;
};

} // namespace mv::forms
