#pragma once
// The forms window itself as its life (load, activation, polling timer,
// resize, unload) sees it: showing and hiding, caption, size and state, the
// screen, the two scroll bars, the form picture's pixels and the keyboard
// focus. The Qt window (forms/gui/Plexa) implements it; without a window the
// recording twin stands in and answers as a window on a fixed screen would.

#include "forms/FormsPort.h"
#include "forms/WindowCopy.h"

#include <QImage>

#include <string>
#include <vector>

namespace mv::forms {

// A rectangle of the screen in pixels.
struct ScreenArea {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const ScreenArea&) const = default;
};

class PlexaWindowPort {
public:
    virtual ~PlexaWindowPort() = default;
    // ---- The window ----
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual bool WindowVisible() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The outer size in pixels (caption and frame included), centred on the
    // screen when asked.
    virtual void SetWindowSize(int width, int height, bool centre) = 0;
    // 0 normal, 1 minimised, 2 maximised.
    virtual int WindowState() = 0;
    virtual void SetWindowState(int state) = 0;
    // The window's inner area in pixels.
    virtual int ClientWidth() = 0;
    virtual int ClientHeight() = 0;
    virtual void BringToFront() = 0;
    // ---- The screen ----
    virtual int ScreenWidth() = 0;   // pixels
    virtual int ScreenHeight() = 0;  // pixels
    virtual int BitsPerPixel() = 0;
    virtual int LogicalDpiY() = 0;
    // ---- Without a window manager ----
    // A window manager frames the window and carries out its maximise.
    // Without one the window has no frame, a maximise does nothing, and the
    // window lies where and as large as the program puts it.
    virtual bool WindowManaged() = 0;
    // The part of the screen that windows may take (the screen less panels).
    virtual ScreenArea AvailableArea() = 0;
    // The window's inner area on the screen, and placing it.
    virtual ScreenArea WindowArea() = 0;
    virtual void SetWindowArea(const ScreenArea& area) = 0;
    // ---- Scroll bars (vertical: true for VerticalScroll) ----
    virtual void ApplyScrollBar(bool vertical, const ScrollBarValues& bar) = 0;
    // ---- The form picture ----
    // The cursor layer's pixels of the copy land in the picture.
    virtual void CopyToPicture(const WindowCopy& copy, const QImage& cursorLayer) = 0;
    // The picture shows white (no layers).
    virtual void ClearPicture() = 0;
    // ---- Focus ----
    virtual void FocusLiveControl(LiveControl c) = 0;
    virtual void FocusPicture() = 0;
};

class RecordingPlexaWindow : public PlexaWindowPort {
public:
    void ShowWindow() override
    {
        visible = true;
        calls.push_back("show");
    }
    void HideWindow() override
    {
        visible = false;
        calls.push_back("hide");
    }
    bool WindowVisible() override { return visible; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetWindowSize(int w, int h, bool centre) override
    {
        width = w;
        height = h;
        if (centre) {
            centred = true;
            left = (screenWidth - w) / 2;
            top = (screenHeight - h) / 2;
        }
        // The inner area as a frame of 9 x 27 pixels leaves it.
        if (state == 0) {
            clientWidth = w - 9;
            clientHeight = h - 27;
        }
    }
    int WindowState() override { return state; }
    void SetWindowState(int s) override
    {
        state = s;
        states.push_back(s);
        if (s == 2 && managed) {
            clientWidth = screenWidth;
            clientHeight = screenHeight - 27;
        } else if (s == 0) {
            clientWidth = width - 9;
            clientHeight = height - 27;
        }
    }
    int ClientWidth() override { return clientWidth; }
    int ClientHeight() override { return clientHeight; }
    void BringToFront() override { ++raised; }
    int ScreenWidth() override { return screenWidth; }
    int ScreenHeight() override { return screenHeight; }
    int BitsPerPixel() override { return depth; }
    int LogicalDpiY() override { return dpiY; }
    bool WindowManaged() override { return managed; }
    ScreenArea AvailableArea() override
    {
        return {0, 0, screenWidth, screenHeight - (managed ? panelHeight : 0)};
    }
    ScreenArea WindowArea() override { return {left, top, clientWidth, clientHeight}; }
    void SetWindowArea(const ScreenArea& a) override
    {
        areas.push_back(a);
        left = a.Left;
        top = a.Top;
        clientWidth = a.Width;
        clientHeight = a.Height;
    }
    void ApplyScrollBar(bool vertical, const ScrollBarValues& bar) override
    {
        (vertical ? vbar : hbar) = bar;
    }
    void CopyToPicture(const WindowCopy& copy, const QImage& layer) override
    {
        copies.push_back(copy);
        if (picture.isNull()) picture = QImage(4096, 4096, QImage::Format_RGB32);
        for (std::int64_t y = 0; y < copy.Height; ++y)
            for (std::int64_t x = 0; x < copy.Width; ++x) {
                const int lx = int(copy.LayerX + x), ly = int(copy.LayerY + y);
                const int wx = int(copy.WindowX + x), wy = int(copy.WindowY + y);
                if (layer.valid(lx, ly) && picture.valid(wx, wy)) picture.setPixel(wx, wy, layer.pixel(lx, ly));
            }
    }
    void ClearPicture() override { ++pictureClears; }
    void FocusLiveControl(LiveControl c) override { focus = RecordingFormsWindow::Name(c); }
    void FocusPicture() override { focus = "PlexaWindow"; }

    bool visible = false;
    std::vector<std::string> calls;
    std::string caption;
    int width = 0, height = 0;
    bool centred = false;
    int state = 0;
    std::vector<int> states;
    int clientWidth = 817, clientHeight = 623;
    int raised = 0;
    int screenWidth = 1024, screenHeight = 768, depth = 24, dpiY = 96;
    // Without a window manager: no frame, no maximise, no panels.
    bool managed = true;
    int panelHeight = 0;
    int left = 0, top = 0;  // where the window lies
    std::vector<ScreenArea> areas;
    ScrollBarValues vbar, hbar;
    std::vector<WindowCopy> copies;
    QImage picture;
    int pictureClears = 0;
    std::string focus;
};

} // namespace mv::forms
