#pragma once
// The splash window: the program's start-up window. Its load step starts the
// program, its timer shows the main window, its unload step ends the program.

#include "shell/WindowPorts.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace mv {

class App;
class Terminal;
namespace forms::gui {
class Plexa;
}

class MV : public QWidget, public StartUpWindowPort {
    Q_OBJECT
public:
    MV(App& app, std::string commandLine, QWidget* parent = nullptr);
    ~MV() override;

    // Start-up. False: the program must end at once (the fonts could not be
    // registered); nothing of the shutdown runs then.
    bool Form_Load();
    // Shutdown: every orderly way out of the program passes through here.
    void Form_Unload();
    // Shutdown on a termination signal (SIGTERM, SIGHUP at logout, SIGINT): nobody
    // may be there to close a window, so errors go to standard error and the
    // system log and the program ends without waiting.
    void ExitOnSignal();

    QLabel* MVIntro = nullptr;      // the title picture
    QLabel* ScriptLabel = nullptr;  // start-up status text
    Terminal* terminal() const { return terminal_.get(); }

    // The start-up window as start-up and shutdown see it (shell/WindowPorts.h).
    void SplashChanged() override;
    int ShowTerminal() override;
    void StopHeartbeat() override;
    void UnloadStartUpWindow() override;
    void Quit() override;

    // Ends the program with an exit status (QCoreApplication::exit by default).
    std::function<void(int)> EndProgram;

    // The title picture, 502 x 316 pixels, 24 bits a pixel unless another
    // format is asked for (the window takes it in the screen's own).
    static QImage TitlePicture(QImage::Format format = QImage::Format_RGB888);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SyncSplash();

    App& app_;
    std::string commandLine_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<forms::gui::Plexa> plexa_;  // the forms window, hidden until a form is shown
    bool unloaded_ = false;
    // True until start-up has loaded the main window: the splash window is
    // put on screen at the end of start-up, not while the main window loads.
    bool loading_ = true;
};

} // namespace mv
