#pragma once
// The main window: the terminal view as its central widget, the heartbeat
// timer, the menus the shell's steps name, and the hooks through which the
// headless load, activation and unload steps (app.shell) reach the window.

#include "shell/WindowPorts.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

namespace mv {

class App;
class TerminalView;

class Terminal : public QMainWindow, public TerminalWindowPort {
    Q_OBJECT
public:
    explicit Terminal(App& app, QWidget* parent = nullptr);
    ~Terminal() override;

    // The main window's load step (window built, not shown): app.shell.Form_Load.
    void Form_Load();

    // The 25 ms heartbeat; its ticks run app.shell.HeartbeatTick.
    QTimer CurBlinkTimer;

    TerminalView* view() const { return view_; }

    // File menu.
    QMenu* FileMenu = nullptr;
    QAction* SaveFile = nullptr;
    QAction* ExitTerminal = nullptr;
    // Edit menu.
    QMenu* EditMenu = nullptr;
    QAction* UndoCommand = nullptr;
    QAction* ClearDisplay = nullptr;   // Ctrl+J
    QAction* ClearDisplay2 = nullptr;  // its twin without the shortcut
    QAction* ClearLine = nullptr;      // Ctrl+K
    QAction* ClearLine2 = nullptr;
    // Terminal menu.
    QMenu* TerminalMenu = nullptr;
    QAction* ResetSoft = nullptr;
    QAction* ResetHard = nullptr;
    QAction* DefnFuncKeys = nullptr;
    QAction* UpdateDebugMode = nullptr;
    // Screen menu.
    QMenu* ScreenSelection = nullptr;
    QAction* ChangeFontSize = nullptr;    // Ctrl+F1
    QAction* DecreaseFontSize = nullptr;  // Ctrl+F2
    QAction* ColorNext = nullptr;         // Ctrl+F12
    QAction* ColorPrev = nullptr;         // Ctrl+F11
    QAction* InvertColor = nullptr;       // Ctrl+F9
    QAction* ChangeSizeMax = nullptr;     // Ctrl+F4
    // Help menu: "&About Morvex", "Web-based &Manual", "Web-based &FAQs"
    // (both open the documentation installed with the program).
    QMenu* HelpMenu = nullptr;
    QAction* AboutMorvex = nullptr;
    QAction* OnLineManual = nullptr;
    QAction* OnlineFAQ = nullptr;

    void ExitTerminal_Click();
    void ResetHard_Click();
    void ResetSoft_Click();
    void AboutMorvex_Click();
    void OnLineManual_Click();
    void OnlineFAQ_Click();

    // The main window as the shell sees it (shell/WindowPorts.h).
    void SetHeartbeat(bool on) override;
    void MoveWindow(double left, double top) override;
    void MeasureDisplay(int& width, int& height, int& depth) override;
    int SystemColor(int index) override;
    void ClearPicture() override;
    void MenusChanged() override;
    void SetEnabled(bool enabled) override;
    void SystemMenuChanged() override;
    void UnloadWindow() override;
    void CaptionChanged() override;
    void ShowAbout() override;
    void SetMenuCheck(const std::string& key, bool checked) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SyncMenus();
    void ApplySystemMenu();

    App& app_;
    TerminalView* view_ = nullptr;
    bool justShown_ = false;
};

} // namespace mv
