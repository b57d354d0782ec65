#include "shell/gui/MV.h"
#include "platform/gui/WindowManager.h"

#include "shell/App.h"
#include "forms/gui/Plexa.h"
#include "platform/Prefault.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace mv {

MV::MV(App& app, std::string commandLine, QWidget* parent)
    // A titled window with a close box: a script that waits can always be
    // left (the close box or Esc end the program the normal way, through
    // the main window's unload).
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), app_(app),
      commandLine_(std::move(commandLine))
{
    setWindowTitle("Morvex");
    setFixedSize(502, 316);
    MVIntro = new QLabel(this);
    MVIntro->setGeometry(0, 0, 502, 316);  // the title picture is drawn when the window shows
    ScriptLabel = new QLabel(this);
    ScriptLabel->setGeometry(16, 276, 470, 24);
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans", "Sans Serif"});
    font.setPointSize(10);
    ScriptLabel->setFont(font);
    ScriptLabel->setAlignment(Qt::AlignCenter);
    ScriptLabel->setStyleSheet("color: white; background: transparent;");
    EndProgram = [](int status) { QCoreApplication::exit(status); };
    // Leaving the program is the unload step's decision, not the last window's.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

MV::~MV()
{
    if (&app_.shell.StartUpWindow() == this) app_.shell.SetStartUpWindow(nullptr);
    plexa_.reset();
    terminal_.reset();
}

QImage MV::TitlePicture(QImage::Format format)
{
    // Drawn in the screen's format, which the window's picture takes as it
    // stands; another format is a copy.
    QImage image(502, 316, QImage::Format_RGB32);
    PrefaultForWriting(image.bits(), static_cast<size_t>(image.sizeInBytes()));  // filled whole below
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 316);
    sky.setColorAt(0, QColor(18, 38, 74));
    sky.setColorAt(1, QColor(6, 12, 28));
    p.fillRect(image.rect(), sky);

    // A terminal screen with a few lines of green text.
    QRectF screen(40, 56, 150, 110);
    p.setPen(QPen(QColor(150, 160, 175), 6));
    p.setBrush(QColor(8, 20, 10));
    p.drawRoundedRect(screen, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 230, 120));
    const int widths[] = {96, 72, 110, 54, 84};
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(56, 72 + i * 17, widths[i], 7));
    p.setBrush(QColor(150, 160, 175));
    p.drawRect(QRectF(95, 169, 40, 12));
    p.drawRoundedRect(QRectF(70, 180, 90, 10), 4, 4);

    QFont title;
    title.setFamilies({"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(240, 244, 255));
    p.drawText(QRectF(210, 60, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, "Morvex");
    QFont sub = title;
    sub.setPixelSize(17);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(170, 190, 225));
    p.drawText(QRectF(214, 128, 280, 26), Qt::AlignLeft | Qt::AlignVCenter, "Terminal emulator");
    p.drawText(QRectF(214, 152, 280, 26), Qt::AlignLeft | Qt::AlignVCenter, "for block-mode hosts");

    p.setPen(QPen(QColor(90, 120, 170), 1));
    p.drawLine(QPointF(40, 232), QPointF(462, 232));
    p.end();
    return format == image.format() ? image : image.convertToFormat(format);
}

bool MV::Form_Load()
{
    Shell& shell = app_.shell;
    shell.SetStartUpWindow(this);

    const StartUpResult result = shell.StartUp(commandLine_);
    if (result == StartUpResult::EndProgram) {
        // The reason is read before the program ends.
        shell.Errors().WaitForErrorWindow();
        return false;
    }

    // Step 13: centre the splash window on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    // The forms window is made hidden; the host's forms sequences show it.
    // It is made first: the main window's load lets events run with the
    // connection open, and a host that greets with a form has it shown
    // there.
    plexa_ = std::make_unique<forms::gui::Plexa>(app_);
    // Step 16: the main window is loaded, not shown. (The error window is
    // loaded afresh for every report.)
    terminal_ = std::make_unique<Terminal>(app_);
    terminal_->Form_Load();

    // Step 17, and the splash window is on screen as the start-up window -
    // unless a window of the session is up already, which has put the
    // splash away for good: the main window a script has shown, or the
    // forms window of a host that greets with a form (the connection was
    // made while the load let events run). A script that asked for the
    // splash while the main window loaded gets it here: it does not flash
    // up for the moment before its main window.
    loading_ = false;
    if (terminal_->isVisible() || plexa_->isVisible()) return true;
    shell.ShowSplash(true);
    if (shell.CommandLine().empty())
        shell.EnablePictureInterval(true);
    return true;
}

void MV::SplashChanged() { SyncSplash(); }

int MV::ShowTerminal()
{
    if (!terminal_)
        return 68;
    terminal_->show();
    terminal_->raise();
    terminal_->activateWindow();
    KeepMappedWhileShown(*terminal_);
    return 0;
}

void MV::StopHeartbeat() { app_.host.reading.Stop(); }

void MV::UnloadStartUpWindow() { Form_Unload(); }

// The start-up window's unload, which runs before this, has ended the program.
void MV::Quit() {}

void MV::SyncSplash()
{
    const Shell& shell = app_.shell;
    ScriptLabel->setText(QString::fromLocal8Bit(shell.ScriptLabel().c_str()));
    if (shell.SplashVisible() && loading_) return;
    if (shell.SplashVisible() != isVisible()) {
        // The title picture (about 0.6 MB) is held only while the window is up.
        if (shell.SplashVisible() && MVIntro->pixmap().isNull())
            MVIntro->setPixmap(QPixmap::fromImage(TitlePicture(QImage::Format_RGB32)));
        setVisible(shell.SplashVisible());
        if (shell.SplashVisible()) KeepMappedWhileShown(*this);
        if (!shell.SplashVisible())
            MVIntro->clear();
    }
}

void MV::Form_Unload()
{
    if (unloaded_)
        return;
    // Every way out passes the main window's unload, which refuses while the
    // host's forms application runs: then nothing of the shutdown runs and
    // the program goes on as it was.
    if (terminal_ && !app_.shell.MainUnloadStarted() && app_.shell.ExitRefused()) {
        app_.shell.UnloadMainWindow();  // its warning
        return;
    }
    unloaded_ = true;
    app_.shell.ShutDown();  // timers, fonts, files, temporary files
    hide();
    // Then the main window: its unload step saves the settings (nothing
    // further when the shutdown began there).
    if (terminal_) {
        app_.shell.UnloadMainWindow();
        terminal_->hide();
    }
    // An error of the last steps (the settings file could not be saved) is
    // read before the program ends, unless the program ends on a signal,
    // which reports to standard error and the system log instead.
    if (!app_.shell.Errors().ReportToConsole())
        app_.shell.Errors().WaitForErrorWindow();
    if (EndProgram)
        EndProgram(0);
}

void MV::ExitOnSignal()
{
    app_.shell.Errors().ReportErrorsToConsole();
    Form_Unload();
}

void MV::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MV::closeEvent(QCloseEvent* event)
{
    // The window is put away by the unload step, not by its close.
    event->ignore();
    if (unloaded_) return;
    // Once the main window is loaded, the close box and Esc leave the
    // program as the main window's close box does: its unload step saves
    // the settings and then unloads this window, or refuses while the
    // host's forms application runs, and the program goes on.
    if (terminal_ && !app_.shell.MainUnloadStarted()) {
        // Given while work is under way, it waits for the work to return.
        if (app_.shell.WorkUnderWay()) {
            app_.shell.Commands.Run(this, [this] { close(); });
            return;
        }
        int cancel = 0;
        app_.shell.Form_Unload(cancel);
        return;
    }
    Form_Unload();
}

} // namespace mv
