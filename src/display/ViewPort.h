#pragma once
// The terminal view and the window around it, as the renderer sees them.
// The view (display/gui/TerminalView) implements it; without a window the
// recording twin stands in and notes what was asked.

#include <vector>

namespace mv {

class TerminalViewPort {
public:
    virtual ~TerminalViewPort() = default;
    virtual void FocusTerminal() = 0;            // TerminalWindow takes the keyboard focus
    virtual bool IsForeground() = 0;             // the main window is the foreground window
    virtual void ApplyWindowGeometry() = 0;      // Rendering::Window's size or place changed
    virtual void ApplyWindowState(int state) = 0;  // 0 normal, 1 minimised, 2 maximised
    virtual void BringToFront() = 0;
    virtual void WindowUpdated() = 0;            // the picture in SourceDC reached the window
    virtual void PaintEnded() = 0;               // a paint is over: its captions and bars are final
    virtual bool PictureOnScreen() = 0;          // the window has shown the picture since it was shown
    virtual void LayoutChanged() = 0;            // BuildTermForm placed the controls anew
};

class RecordingTerminalView : public TerminalViewPort {
public:
    void FocusTerminal() override { ++focusRequests; }
    bool IsForeground() override { return foreground; }
    void ApplyWindowGeometry() override { ++geometryChanges; }
    void ApplyWindowState(int state) override { states.push_back(state); }
    void BringToFront() override { ++broughtToFront; }
    void WindowUpdated() override { ++windowUpdates; }
    void PaintEnded() override { ++paintsEnded; }
    bool PictureOnScreen() override { return onScreen; }
    void LayoutChanged() override { ++layouts; }

    bool foreground = true;
    bool onScreen = true;
    std::vector<int> states;
    int focusRequests = 0, geometryChanges = 0, broughtToFront = 0, windowUpdates = 0, layouts = 0,
        paintsEnded = 0;
};

} // namespace mv
