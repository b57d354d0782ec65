#include "shell/gui/Terminal.h"

#include "display/gui/TerminalView.h"
#include "shell/App.h"
#include "shell/gui/About.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>

namespace mv {

namespace {

// A palette colour as red + 256 green + 65536 blue.
int ColorValue(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

} // namespace

Terminal::Terminal(App& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setWindowTitle(QString::fromLatin1(app_.shell.TerminalCaption.c_str()));
    CurBlinkTimer.setInterval(Shell::HeartbeatInterval);
    connect(&CurBlinkTimer, &QTimer::timeout, this, [this] { app_.shell.HeartbeatTick(); });

    view_ = new TerminalView(app_, this);
    setCentralWidget(view_);

    FileMenu = menuBar()->addMenu("&File");
    SaveFile = FileMenu->addAction("&Save");
    FileMenu->addSeparator();
    ExitTerminal = FileMenu->addAction("E&xit");
    connect(SaveFile, &QAction::triggered, this, [this] { app_.settings.SaveFile_Click(); });
    connect(ExitTerminal, &QAction::triggered, this, [this] { ExitTerminal_Click(); });

    EditMenu = menuBar()->addMenu("&Edit");
    UndoCommand = EditMenu->addAction("&Undo");
    UndoCommand->setEnabled(false);
    EditMenu->addSeparator();
    // Each Ctrl-letter command has a twin without the shortcut, shown while
    // control characters go to the host so that the keys reach it.
    ClearDisplay = EditMenu->addAction("Clear Displa&y");
    ClearDisplay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    ClearDisplay2 = EditMenu->addAction("Clear Displa&y");
    ClearLine = EditMenu->addAction("Clear &Line");
    ClearLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    ClearLine2 = EditMenu->addAction("Clear &Line");
    for (QAction* a : {ClearDisplay, ClearDisplay2})
        connect(a, &QAction::triggered, this, [this] { app_.mem.ClearDisplay_Click(); });
    for (QAction* a : {ClearLine, ClearLine2})
        connect(a, &QAction::triggered, this, [this] { app_.mem.ClearLine_Click(); });

    TerminalMenu = menuBar()->addMenu("&Terminal");
    ResetSoft = TerminalMenu->addAction("Soft &Reset");
    ResetHard = TerminalMenu->addAction("H&ard Reset");
    TerminalMenu->addSeparator();
    DefnFuncKeys = TerminalMenu->addAction("&Define Function Keys...");
    UpdateDebugMode = TerminalMenu->addAction("&Debug Trace");
    UpdateDebugMode->setCheckable(true);
    connect(ResetSoft, &QAction::triggered, this, [this] { ResetSoft_Click(); });
    connect(ResetHard, &QAction::triggered, this, [this] { ResetHard_Click(); });
    connect(UpdateDebugMode, &QAction::triggered, this, [this] {
        // The command decides by the item's check mark as the model holds it.
        app_.output.UpdateDebugMode_Click();
        SyncMenus();
    });

    ScreenSelection = menuBar()->addMenu("&Screen");
    ChangeFontSize = ScreenSelection->addAction("Increase &Font Size");
    ChangeFontSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    DecreaseFontSize = ScreenSelection->addAction("&DecreaseFontSize");
    DecreaseFontSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    ScreenSelection->addSeparator();
    ColorNext = ScreenSelection->addAction("&Next Color");
    ColorNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    ColorPrev = ScreenSelection->addAction("&Previous Color");
    ColorPrev->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    InvertColor = ScreenSelection->addAction("&Invert Color");
    InvertColor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    ScreenSelection->addSeparator();
    ChangeSizeMax = ScreenSelection->addAction("&Max Screen");
    ChangeSizeMax->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    ChangeSizeMax->setCheckable(true);
    connect(ChangeSizeMax, &QAction::triggered, this, [this] {
        app_.render.ChangeSizeMax_Click();
        ChangeSizeMax->setChecked(app_.settings.WindowMaximized || app_.render.Window.WindowState == 2);
    });
    connect(ChangeFontSize, &QAction::triggered, this, [this] { app_.render.ChangeFontSize_Click(); });
    connect(DecreaseFontSize, &QAction::triggered, this, [this] { app_.render.DecreaseFontSize_Click(); });
    connect(ColorNext, &QAction::triggered, this, [this] { app_.render.ColorNext_Click(); });
    connect(ColorPrev, &QAction::triggered, this, [this] { app_.render.ColorPrev_Click(); });
    connect(InvertColor, &QAction::triggered, this, [this] { app_.render.InvertColor_Click(); });

    HelpMenu = menuBar()->addMenu("&Help");
    AboutMorvex = HelpMenu->addAction("&About Morvex");
    HelpMenu->addSeparator();
    OnLineManual = HelpMenu->addAction("Web-based &Manual");
    OnlineFAQ = HelpMenu->addAction("Web-based &FAQs");
    connect(AboutMorvex, &QAction::triggered, this, [this] { AboutMorvex_Click(); });
    connect(OnLineManual, &QAction::triggered, this, [this] { OnLineManual_Click(); });
    connect(OnlineFAQ, &QAction::triggered, this, [this] { OnlineFAQ_Click(); });

    app_.shell.SetWindow(this);
}

void Terminal::SetHeartbeat(bool on)
{
    if (on) CurBlinkTimer.start(Shell::HeartbeatInterval);
    else CurBlinkTimer.stop();
}

void Terminal::MoveWindow(double left, double top)
{
    const Rendering& r = app_.render;
    move(static_cast<int>(left / std::max(1, r.TwipsPerPixelX)),
         static_cast<int>(top / std::max(1, r.TwipsPerPixelY)));
}

void Terminal::MeasureDisplay(int& width, int& height, int& depth)
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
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
void Terminal::SystemMenuChanged() { ApplySystemMenu(); }
void Terminal::UnloadWindow() { close(); }

void Terminal::CaptionChanged()
{
    setWindowTitle(QString::fromLatin1(app_.shell.TerminalCaption.c_str()));
}

void Terminal::ShowAbout()
{
    About about(app_.shell.DocumentationAddress, this);
    about.exec();
    if (view_) view_->TerminalWindow()->setFocus();
}

void Terminal::SetMenuCheck(const std::string& key, bool checked)
{
    if (key == "ChangeSizeMax") ChangeSizeMax->setChecked(checked);
}

Terminal::~Terminal()
{
    CurBlinkTimer.stop();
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
    UndoCommand->setEnabled(shell.UndoCommandEnabled);
    DefnFuncKeys->setEnabled(shell.DefnFuncKeysEnabled);
    UpdateDebugMode->setChecked(shell.UpdateDebugModeChecked);
    ChangeSizeMax->setChecked(app_.settings.WindowMaximized);
    const bool local = !app_.settings.ControlCodeFlag;
    for (auto [item, twin] : {std::pair{ClearDisplay, ClearDisplay2}, std::pair{ClearLine, ClearLine2}}) {
        item->setVisible(local);
        item->setEnabled(local);
        twin->setVisible(!local);
        twin->setEnabled(!local);
    }
}

void Terminal::ApplySystemMenu()
{
    // Without Restore, Size and Maximize the window keeps its size.
    const bool reduced = app_.shell.SystemMenuReduced;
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
    if (app_.shell.MainUnloadStarted) {
        event->accept();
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
    const double left = static_cast<double>(x()) * r.TwipsPerPixelX;
    const double top = static_cast<double>(y()) * r.TwipsPerPixelY;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    r.Window.Left = left;
    r.Window.Top = top;
    if (!app_.shell.LoadRunning && isVisible()) {
        app_.settings.LeftPosition = left;
        app_.settings.TopPosition = top;
    }
}

} // namespace mv
