#pragma once
// The main window: the terminal view as its central widget, the heartbeat
// timer, the menus the shell's steps name, and the hooks through which the
// headless load, activation and unload steps (app.shell) reach the window.

#include "shell/WindowPorts.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

namespace mv {

class App;
class EditWindow;
class TerminalView;

class Terminal : public QMainWindow, public TerminalWindowPort {
    Q_OBJECT
public:
    explicit Terminal(App& app, QWidget* parent = nullptr);
    ~Terminal() override;

    // The main window's load step (window built, not shown): app.shell.Form_Load.
    void Form_Load();

    TerminalView* view() const { return view_; }

    // File menu.
    QMenu* FileMenu = nullptr;
    QAction* SaveFile = nullptr;
    QAction* Print1 = nullptr;        // "&Print..." with Ctrl+P
    QAction* Print2 = nullptr;        // its twin without the shortcut
    QAction* PrinterSetup = nullptr;  // "P&rinter Setup..."
    QAction* ExitTerminal = nullptr;
    // Edit menu.
    QMenu* EditMenu = nullptr;
    QAction* UndoCommand = nullptr;
    QAction* HomeCursor = nullptr;     // "&Home", Ctrl+H
    QAction* HomeCursor2 = nullptr;    // its twin without the shortcut
    QAction* ClearDisplay = nullptr;   // Ctrl+J
    QAction* ClearDisplay2 = nullptr;  // its twin without the shortcut
    QAction* ClearLine = nullptr;      // Ctrl+K
    QAction* ClearLine2 = nullptr;
    // Terminal menu.
    QMenu* TerminalMenu = nullptr;
    QAction* ResetSoft = nullptr;
    QAction* ResetHard = nullptr;
    QAction* DefnFuncKeys = nullptr;
    QAction* TermSetup = nullptr;
    QAction* UpdateDebugMode = nullptr;
    QAction* SubsysBreak = nullptr;       // Ctrl+Y while control characters are processed locally
    QAction* LineDrawingOn = nullptr;     // Ctrl+N, likewise
    QAction* LineDrawingOff = nullptr;    // Ctrl+O, likewise
    QAction* XmitCntlChar = nullptr;      // Ctrl+T, likewise; checked while they are transmitted
    QAction* ProcessCntlChar = nullptr;   // Ctrl+Shift+F12, always
    // Connection menu: Connect, Disconnect, Break, Connection Settings.
    QMenu* ConnectionMenu = nullptr;
    QAction* Connect = nullptr;
    QAction* Disconnect = nullptr;
    QAction* SendBreak = nullptr;
    QAction* ConnectSettings = nullptr;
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
    // "Return to Terminal &Mode" on the menu bar, hidden: leaves the forms
    // drawn in the terminal window.
    QAction* ApplCmd = nullptr;

    void ExitTerminal_Click();
    void ResetHard_Click();
    void ResetSoft_Click();
    void AboutMorvex_Click();
    void OnLineManual_Click();
    void OnlineFAQ_Click();

    // The main window as the shell sees it (shell/WindowPorts.h).
    void MoveWindow(double left, double top) override;
    void MeasureDisplay(int& width, int& height, int& depth) override;
    int SystemColor(int index) override;
    void ClearPicture() override;
    void MenusChanged() override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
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
    // Key events of the terminal picture go to the keyboard's dispatch (an
    // F10 it leaves alone opens the first menu); Escape in a menu closes it
    // and gives the keyboard to the terminal.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Connects a menu item to its command, which runs through the shell's
    // command gate: at once, or once the work under way has returned.
    void OnCommand(QAction* item, std::function<void()> command);
    // A new item of the menu, with its shortcut unless that is empty, that runs command.
    QAction* AddCommand(QMenu* menu, const char* text, const QKeySequence& shortcut, std::function<void()> command);
    // The constructor's steps in its order: the terminal view, then each
    // menu with its commands (the hidden "Return to Terminal Mode" after
    // Help), and last the Edit menu's own commands after the entries the
    // edit window adds, with the shortcut twins hidden.
    void BuildView();
    void BuildFileMenu();
    void BuildTerminalMenu();
    void BuildConnectionMenu();
    void BuildScreenMenu();
    void BuildHelpMenu();
    void BuildEditMenuCommands();
    void SyncMenus();
    void ApplySystemMenu();
    // The Ctrl+letter shortcuts are set while control characters are
    // processed locally and cleared while they are transmitted.
    void ApplyControlCharShortcuts();

    App& app_;
    TerminalView* view_ = nullptr;
    QPointer<EditWindow> editWindow_;  // the Edit menu's entries; a child of this window
    bool justShown_ = false;
};

} // namespace mv
