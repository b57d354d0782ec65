#include "shell/gui/Terminal.h"

#include "display/gui/TerminalView.h"
#include "edit/gui/EditWindow.h"
#include "keyboard/KeyInput.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/WindowManager.h"
#include "shell/App.h"
#include "shell/gui/About.h"
#include "comm/gui/SetTerminal.h"
#include "settings/gui/TermSetupForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QScreen>
#include <QWindow>

namespace mv {

namespace {

// A palette colour as red + 256 green + 65536 blue.
int ColorValue(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

// The menu bar's style: the desktop's own, but a press and release of Alt
// alone does not hand the menu bar the keyboard. Left to the style, that
// tap would make the menu bar take the next letters as its menus' and
// items' underlined ones (with some styles showing nothing of it), so the
// typing meant for the host would run menu commands instead. As in a Linux
// terminal, the keyboard stays with the terminal; Alt with a menu's
// underlined letter, and F10, still open the menus, and an open menu shows
// that it has the keyboard.
class TerminalMenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Terminal::Terminal(App& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setWindowTitle(QString::fromLatin1(app_.shell.TerminalCaption().c_str()));
    // The link's reading ticks this window's heartbeat.
    app_.host.reading.TickTerminal(true);

    BuildView();

    // The style is the menu bar's own (its menus and the rest keep theirs).
    auto* menuBarStyle = new TerminalMenuBarStyle;
    menuBarStyle->setParent(menuBar());
    menuBar()->setStyle(menuBarStyle);
    BuildFileMenu();

    EditMenu = menuBar()->addMenu("&Edit");
    UndoCommand = EditMenu->addAction("&Undo");
    UndoCommand->setEnabled(false);

    BuildTerminalMenu();
    BuildConnectionMenu();
    BuildScreenMenu();
    BuildHelpMenu();
    BuildEditMenuCommands();

    // A menu closed without a choice gives the keyboard back to the terminal.
    for (QAction* title : menuBar()->actions())
        if (QMenu* menu = title->menu()) menu->installEventFilter(this);

    app_.shell.SetWindow(this);
}

void Terminal::BuildView()
{
    view_ = new TerminalView(app_, this);
    setCentralWidget(view_);
    view_->TerminalWindow()->installEventFilter(this);
    view_->stopStartClicked = [this] {
        app_.keyboard.StopStartButton_Click();
        view_->SyncFromModel();
    };
}

void Terminal::BuildFileMenu()
{
    FileMenu = menuBar()->addMenu("&File");
    SaveFile = FileMenu->addAction("&Save");
    FileMenu->addSeparator();
    Print1 = FileMenu->addAction("&Print...");
    Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Print2 = FileMenu->addAction("&Print...");
    PrinterSetup = FileMenu->addAction("P&rinter Setup...");
    OnCommand(Print1, [this] { app_.output.Print1_Click(); });
    OnCommand(Print2, [this] { app_.output.Print1_Click(); });
    OnCommand(PrinterSetup, [this] { app_.output.PrinterSetup_Click(); });
    FileMenu->addSeparator();
    ExitTerminal = FileMenu->addAction("E&xit");
    OnCommand(SaveFile, [this] { app_.settings.SaveFile_Click(); });
    OnCommand(ExitTerminal, [this] { ExitTerminal_Click(); });
}

void Terminal::BuildTerminalMenu()
{
    TerminalMenu = menuBar()->addMenu("&Terminal");
    ResetSoft = TerminalMenu->addAction("Soft &Reset");
    ResetHard = TerminalMenu->addAction("H&ard Reset");
    TerminalMenu->addSeparator();
    DefnFuncKeys = TerminalMenu->addAction("Define &Function Keys...");
    OnCommand(DefnFuncKeys, [this] {
        DefnFuncKeys_Click(app_, this);
        view_->SyncFromModel();
    });
    TermSetup = TerminalMenu->addAction("&Preferences...");
    UpdateDebugMode = TerminalMenu->addAction("&Debug Trace");
    UpdateDebugMode->setCheckable(true);
    TerminalMenu->addSeparator();
    static const char* const funcKeyEntries[4] = {"  F9 = Special &Characters", "F10 = &User Function Keys",
                                                  "F11 = &System Function Keys", "F12 = &Enter Key"};
    for (int n = 0; n < 4; ++n) {
        QAction* entry = TerminalMenu->addAction(funcKeyEntries[n]);
        OnCommand(entry, [this, n] {
            app_.fkeys.ExecFuncKeyMenu(8 + n);
            view_->SyncFromModel();
        });
    }
    TerminalMenu->addSeparator();
    SubsysBreak = TerminalMenu->addAction("Subs&ystem Break");
    LineDrawingOn = TerminalMenu->addAction("Line Drawing O&n");
    LineDrawingOff = TerminalMenu->addAction("Line Drawing &Off");
    XmitCntlChar = TerminalMenu->addAction("&Transmit Control Characters to Host");
    XmitCntlChar->setCheckable(true);
    ProcessCntlChar = TerminalMenu->addAction("Process Control Characters &Locally");
    ProcessCntlChar->setCheckable(true);
    ProcessCntlChar->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    OnCommand(SubsysBreak, [this] { app_.keyboard.SubsysBreak_Click(); });
    OnCommand(LineDrawingOn, [this] { app_.keyboard.LineDrawingOn_Click(); });
    OnCommand(LineDrawingOff, [this] { app_.keyboard.LineDrawingOff_Click(); });
    OnCommand(XmitCntlChar, [this] {
        // While control characters are transmitted the item only shows the mode.
        if (!app_.settings.ControlCodeFlag()) app_.keyboard.XmitCntlChar_Click();
        SyncMenus();
    });
    OnCommand(ProcessCntlChar, [this] {
        app_.keyboard.ProcessCntlChar_Click();
        SyncMenus();
    });
    OnCommand(ResetSoft, [this] { ResetSoft_Click(); });
    OnCommand(ResetHard, [this] { ResetHard_Click(); });
    OnCommand(UpdateDebugMode, [this] {
        // The command decides by the item's check mark as the model holds it.
        app_.output.UpdateDebugMode_Click();
        SyncMenus();
    });

    OnCommand(TermSetup, [this] {
        TermSetup_Click(app_, this);
        if (view_) view_->SyncFromModel();
    });
}

void Terminal::BuildConnectionMenu()
{
    ConnectionMenu = menuBar()->addMenu("&Connection");
    Connect = AddCommand(ConnectionMenu, "&Connect", {}, [this] { app_.comm.Connect_Click(); });
    Disconnect = AddCommand(ConnectionMenu, "&Disconnect", {}, [this] { app_.comm.Disconnect_Click(); });
    ConnectionMenu->addSeparator();
    SendBreak = AddCommand(ConnectionMenu, "Send &Break", {}, [this] { app_.comm.SendBreak_Click(); });
    ConnectionMenu->addSeparator();
    ConnectSettings = AddCommand(ConnectionMenu, "Connection &Settings...", {}, [this] {
        ConnectSettings_Click(app_, this);
        if (view_) view_->SyncFromModel();
    });
}

void Terminal::BuildScreenMenu()
{
    ScreenSelection = menuBar()->addMenu("&Screen");
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    ChangeFontSize = AddCommand(ScreenSelection, "Increase &Font Size", ctrl(Qt::Key_F1), [this] { app_.render.ChangeFontSize_Click(); });
    DecreaseFontSize = AddCommand(ScreenSelection, "&DecreaseFontSize", ctrl(Qt::Key_F2), [this] { app_.render.DecreaseFontSize_Click(); });
    ScreenSelection->addSeparator();
    ColorNext = AddCommand(ScreenSelection, "&Next Color", ctrl(Qt::Key_F12), [this] { app_.render.ColorNext_Click(); });
    ColorPrev = AddCommand(ScreenSelection, "&Previous Color", ctrl(Qt::Key_F11), [this] { app_.render.ColorPrev_Click(); });
    InvertColor = AddCommand(ScreenSelection, "&Invert Color", ctrl(Qt::Key_F9), [this] { app_.render.InvertColor_Click(); });
    ScreenSelection->addSeparator();
    ChangeSizeMax = AddCommand(ScreenSelection, "&Max Screen", ctrl(Qt::Key_F4), [this] {
        app_.render.ChangeSizeMax_Click();
        ChangeSizeMax->setChecked(app_.settings.WindowMaximized() || app_.render.Window().WindowState == 2);
    });
    ChangeSizeMax->setCheckable(true);
}

void Terminal::BuildHelpMenu()
{
    HelpMenu = menuBar()->addMenu("&Help");
    AboutMorvex = AddCommand(HelpMenu, "&About Morvex", {}, [this] { AboutMorvex_Click(); });
    HelpMenu->addSeparator();
    OnLineManual = AddCommand(HelpMenu, "Web-based &Manual", {}, [this] { OnLineManual_Click(); });
    OnlineFAQ = AddCommand(HelpMenu, "Web-based &FAQs", {}, [this] { OnlineFAQ_Click(); });
    ApplCmd = menuBar()->addAction("Return to Terminal &Mode");
    ApplCmd->setVisible(false);
    OnCommand(ApplCmd, [this] { app_.formsInline.ApplCmd_Click(0); });
}

void Terminal::BuildEditMenuCommands()
{
    // Selection, clipboard, find and the tab-stop panel add their own entries
    // to the Edit menu; home and clearing follow them.
    editWindow_ = new EditWindow(app_, *this);
    EditMenu->addSeparator();
    // Each of these Ctrl-letter commands has a twin without the shortcut,
    // shown while control characters go to the host so that the keys reach it.
    HomeCursor = EditMenu->addAction("&Home");
    HomeCursor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    HomeCursor2 = EditMenu->addAction("&Home");
    ClearDisplay = EditMenu->addAction("Clear Displa&y");
    ClearDisplay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    ClearDisplay2 = EditMenu->addAction("Clear Displa&y");
    ClearLine = EditMenu->addAction("Clear &Line");
    ClearLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    ClearLine2 = EditMenu->addAction("Clear &Line");
    for (QAction* a : {HomeCursor, HomeCursor2})
        OnCommand(a, [this] {
            app_.keyboard.HomeCursor_Click();
            if (view_) view_->SyncFromModel();
        });
    for (QAction* a : {ClearDisplay, ClearDisplay2})
        OnCommand(a, [this] { app_.mem.ClearDisplay_Click(); });
    for (QAction* a : {ClearLine, ClearLine2})
        OnCommand(a, [this] { app_.mem.ClearLine_Click(); });
    for (QAction* twin : {Print2, HomeCursor2, ClearDisplay2, ClearLine2}) {
        twin->setVisible(false);
        twin->setEnabled(false);
    }
}

QAction* Terminal::AddCommand(QMenu* menu, const char* text, const QKeySequence& shortcut, std::function<void()> command)
{
    QAction* item = menu->addAction(text);
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    OnCommand(item, std::move(command));
    return item;
}

void Terminal::OnCommand(QAction* item, std::function<void()> command)
{
    connect(item, &QAction::triggered, this, [this, item, command = std::move(command)] {
        // A command that waits leaves the check marks as the state in force
        // shows them (a checkable item has toggled its own already).
        if (!app_.shell.Commands.Run(item, command)) SyncMenus();
    });
}

void Terminal::MoveWindow(double left, double top)
{
    const Rendering& r = app_.render;
    move(static_cast<int>(left / std::max(1, r.TwipsPerPixelX())),
         static_cast<int>(top / std::max(1, r.TwipsPerPixelY())));
}

void Terminal::MeasureDisplay(int& width, int& height, int& depth)
{
    // Read on every blink step: the window's own screen, where it has one,
    // without the widget's search for the screen it is on.
    const QWindow* w = windowHandle();
    QScreen* s = w && w->screen() ? w->screen() : screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    width = s->geometry().width();
    height = s->geometry().height();
    depth = s->depth();
}

int Terminal::SystemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 7: return ColorValue(pal.color(QPalette::WindowText));
    case 15: return ColorValue(pal.color(QPalette::Button));
    case 20: return ColorValue(pal.color(QPalette::Light));
    case 22: return ColorValue(pal.color(QPalette::Light));
    default: return 0;
    }
}

void Terminal::ClearPicture() { app_.render.killbitmap(); }
void Terminal::MenusChanged() { SyncMenus(); }
void Terminal::SetEnabled(bool enabled) { setEnabled(enabled); }

void Terminal::SetVisible(bool visible)
{
    setVisible(visible);
    if (visible) {
        raise();
        activateWindow();
        KeepMappedWhileShown(*this);
    }
}
void Terminal::SystemMenuChanged() { ApplySystemMenu(); }
void Terminal::UnloadWindow() { close(); }

void Terminal::CaptionChanged()
{
    setWindowTitle(QString::fromLatin1(app_.shell.TerminalCaption().c_str()));
}

void Terminal::ShowAbout()
{
    About about(app_.shell.DocumentationAddress(), this);
    ExecModal(app_.platform, about);
    if (view_) view_->TerminalWindow()->setFocus();
}

void Terminal::SetMenuCheck(const std::string& key, bool checked)
{
    if (key == "ChangeSizeMax") ChangeSizeMax->setChecked(checked);
}

Terminal::~Terminal()
{
    app_.host.reading.TickTerminal(false);
    if (&app_.shell.Window() == this) app_.shell.SetWindow(nullptr);
}

void Terminal::Form_Load()
{
    app_.shell.Form_Load();
    if (view_) view_->SyncFromModel();
}

void Terminal::SyncMenus()
{
    const Shell& shell = app_.shell;
    UndoCommand->setEnabled(shell.UndoCommandEnabled());
    DefnFuncKeys->setEnabled(shell.DefnFuncKeysEnabled());
    UpdateDebugMode->setChecked(shell.UpdateDebugModeChecked());
    ChangeSizeMax->setChecked(app_.settings.WindowMaximized());
    Connect->setEnabled(app_.comm.ConnectEnabled());
    Disconnect->setEnabled(app_.comm.DisconnectEnabled());
    const bool local = !app_.settings.ControlCodeFlag();
    for (auto [item, twin] : {std::pair{Print1, Print2}, std::pair{HomeCursor, HomeCursor2},
                              std::pair{ClearDisplay, ClearDisplay2}, std::pair{ClearLine, ClearLine2}}) {
        item->setVisible(local);
        item->setEnabled(local);
        twin->setVisible(!local);
        twin->setEnabled(!local);
    }
    ApplyControlCharShortcuts();
}

void Terminal::ApplyControlCharShortcuts()
{
    const bool local = !app_.settings.ControlCodeFlag();
    const std::pair<QAction*, QKeySequence> pairs[] = {
        {UndoCommand, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {SubsysBreak, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {LineDrawingOn, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {LineDrawingOff, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {XmitCntlChar, QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const auto& [action, keys] : pairs)
        if (action) action->setShortcut(local ? keys : QKeySequence());
    XmitCntlChar->setChecked(app_.keyboard.XmitCntlCharChecked());
    ProcessCntlChar->setChecked(app_.keyboard.ProcessCntlCharChecked());
    // The Edit menu's Ctrl+letter keys (Ctrl+D, Ctrl+A, ...) change with
    // these at once: the key typed right after the switch must already find
    // the shortcuts of the new mode, not wait for the edit upkeep's tick.
    if (editWindow_) editWindow_->EditStateChanged();
}

bool Terminal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && menu->isVisible() && menuBar()->actions().contains(menu->menuAction())) {
            // As on Linux desktops: Escape closes the menu and the terminal
            // has the keyboard again, so what is typed next goes to the host.
            // (Left alone, the menu bar would keep the keyboard and take the
            // next letters as its menus' underlined ones.)
            menu->hide();
            if (view_) view_->TerminalWindow()->setFocus(Qt::PopupFocusReason);
            return true;
        }
    }
    if (view_ && watched == view_->TerminalWindow() && event->type() == QEvent::ShortcutOverride) {
        // Every shortcut of the menus has Ctrl, and the menu bar's letters
        // Alt: a key without either (or Meta) is the terminal's, and goes to
        // it as a key press without the search through the shortcuts.
        auto* e = static_cast<QKeyEvent*>(event);
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            e->accept();
            return true;
        }
        return false;
    }
    if (view_ && watched == view_->TerminalWindow() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* e = static_cast<QKeyEvent*>(event);
        const KeyInput key = KeyInputFromQt(e->key(), static_cast<unsigned>(e->modifiers()), e->text());
        if (event->type() == QEvent::KeyRelease) {
            // A held key repeats its press only, as the key handlers expect.
            if (!e->isAutoRepeat()) app_.keyboard.KeyReleased(key);
            return true;
        }
        const bool handled = app_.keyboard.KeyPressed(key);
        view_->SyncFromModel();
        if (!handled && e->key() == Qt::Key_F10 && !(e->modifiers() & ~Qt::KeypadModifier)) {
            // F10 the function keys leave alone is the window system's: it
            // opens the menu bar's first menu, which then has the keyboard.
            menuBar()->setActiveAction(FileMenu->menuAction());
            return true;
        }
        return handled;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Terminal::ApplySystemMenu()
{
    // Without Restore, Size and Maximize the window keeps its size.
    const bool reduced = app_.shell.SystemMenuReduced();
    setWindowFlag(Qt::WindowMaximizeButtonHint, !reduced);
    if (reduced) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Terminal::ExitTerminal_Click() { app_.shell.ExitTerminal_Click(); }
void Terminal::ResetHard_Click()
{
    app_.shell.ResetHard_Click();
    if (view_) view_->SyncFromModel();
}
void Terminal::ResetSoft_Click()
{
    app_.shell.ResetSoft_Click();
    if (view_) view_->SyncFromModel();
}
void Terminal::AboutMorvex_Click() { app_.shell.AboutMorvex_Click(); }
void Terminal::OnLineManual_Click() { app_.shell.OnLineManual_Click(); }
void Terminal::OnlineFAQ_Click() { app_.shell.OnlineFAQ_Click(); }

void Terminal::closeEvent(QCloseEvent* event)
{
    if (app_.shell.MainUnloadStarted()) {
        event->accept();
        return;
    }
    // The close box ends the program as File > Exit does, and like it waits
    // while work is under way: the window closes once the work has returned.
    if (app_.shell.WorkUnderWay()) {
        event->ignore();
        app_.shell.Commands.Run(this, [this] { close(); });
        return;
    }
    int cancel = 0;
    app_.shell.Form_Unload(cancel);
    if (cancel) event->ignore();
    else event->accept();
}

void Terminal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    justShown_ = true;
    app_.shell.Form_Activate();
    if (view_) view_->SyncFromModel();
}

bool Terminal::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // The first activation after showing is the one showEvent ran.
        if (justShown_) justShown_ = false;
        else app_.shell.Form_Activate();
    }
    return handled;
}

void Terminal::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window model follows the window; the settings' position follows
    // it in the normal state (outside a load, which places the window itself).
    Rendering& r = app_.render;
    const double left = static_cast<double>(x()) * r.TwipsPerPixelX();
    const double top = static_cast<double>(y()) * r.TwipsPerPixelY();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    r.SetWindowOrigin(left, top);
    if (!app_.shell.LoadRunning() && isVisible()) {
        app_.settings.SetWindowPlace(left, top);
    }
}

} // namespace mv
