#pragma once
// The two windows as the headless subsystems see them. The start-up window
// (shell/gui/MV) and the main window (shell/gui/Terminal with its view)
// implement these once; without windows the recording twins stand in, which
// note what was asked and answer as a window on a fixed screen would.

#include <string>
#include <vector>

namespace mv {

class App;

// The start-up (splash) window, as start-up and shutdown see it.
class StartUpWindowPort {
public:
    virtual ~StartUpWindowPort() = default;
    // The splash window's label or visibility changed (Shell::ScriptLabel, SplashVisible).
    virtual void SplashChanged() = 0;
    // Shows the main window: 0, or an error number (its description in
    // Shell::LastErrorDescription).
    virtual int ShowTerminal() = 0;
    // Stops the main window's heartbeat: the link is read no more
    // (LinkReading::Stop).
    virtual void StopHeartbeat() = 0;
    // Unloads the start-up window: the program's shutdown.
    virtual void UnloadStartUpWindow() = 0;
    // The process ends (after the main window's unload step).
    virtual void Quit() = 0;
};

// The main window, as the shell, the settings and the renderer see it (its
// terminal view has a port of its own: display/ViewPort.h).
class TerminalWindowPort {
public:
    virtual ~TerminalWindowPort() = default;
    // ---- the window's life (shell) ----
    virtual void MoveWindow(double left, double top) = 0;  // twips
    // Screen width and height in pixels and bits per pixel; a window that
    // cannot tell leaves the values as they are.
    virtual void MeasureDisplay(int& width, int& height, int& depth) = 0;
    // 7 menu text, 15 button face, 20 button highlight, 22 3-D light.
    virtual int SystemColor(int index) = 0;
    virtual void ClearPicture() = 0;                       // the terminal picture cleared
    virtual void MenusChanged() = 0;                       // the shell's menu item states changed
    virtual void SetEnabled(bool enabled) = 0;
    // Shown or hidden (the forms window takes its place while it is up).
    virtual void SetVisible(bool visible) = 0;
    virtual void SystemMenuChanged() = 0;                  // Shell::SystemMenuReduced changed
    virtual void UnloadWindow() = 0;                       // close: the unload step runs
    virtual void CaptionChanged() = 0;                     // Shell::TerminalCaption changed
    virtual void ShowAbout() = 0;                          // the About window, modal
    virtual void SetMenuCheck(const std::string& key, bool checked) = 0;  // "ChangeSizeMax"
};

class RecordingStartUpWindow : public StartUpWindowPort {
public:
    explicit RecordingStartUpWindow(App& app) : app_(app) {}
    void SplashChanged() override { ++splashChanges; }
    int ShowTerminal() override;
    void StopHeartbeat() override;
    void UnloadStartUpWindow() override;
    void Quit() override { ++programEnds; }

    int splashChanges = 0;
    int terminalShown = 0;
    int showResult = 0;  // what ShowTerminal answers
    int heartbeatStops = 0;
    int unloads = 0;
    int programEnds = 0;

private:
    App& app_;
};

class RecordingTerminalWindow : public TerminalWindowPort {
public:
    explicit RecordingTerminalWindow(App& app) : app_(app) {}
    void MoveWindow(double left, double top) override { moves.push_back({left, top}); }
    void MeasureDisplay(int& width, int& height, int& depth) override;
    int SystemColor(int index) override;
    void ClearPicture() override { ++pictureClears; }
    void MenusChanged() override { ++menuChanges; }
    void SetEnabled(bool enabled) override { this->enabled = enabled; }
    void SetVisible(bool visible) override { this->visible = visible; }
    void SystemMenuChanged() override { ++systemMenuChanges; }
    void UnloadWindow() override;
    void CaptionChanged() override { ++captionChanges; }
    void ShowAbout() override { ++aboutShown; }
    void SetMenuCheck(const std::string& key, bool checked) override { menuChecks.push_back({key, checked}); }

    // A screen to report (0: none, MeasureDisplay leaves the values alone).
    int screenWidth = 0, screenHeight = 0, screenDepth = 0;
    // The system colours reported (index 7, 15, 20, 22).
    int menuText = 0x000000, buttonFace = 0xF0F0F0, buttonHighlight = 0xFFFFFF, light3d = 0xE3E3E3;

    struct Move { double left, top; };
    std::vector<Move> moves;
    struct MenuCheck { std::string key; bool checked; };
    std::vector<MenuCheck> menuChecks;
    bool enabled = true;
    bool visible = true;
    int pictureClears = 0, menuChanges = 0, systemMenuChanges = 0, unloads = 0, captionChanges = 0,
        aboutShown = 0;

private:
    App& app_;
};

} // namespace mv
