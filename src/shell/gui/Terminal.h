#pragma once
// The main window. Its load, activation and unload steps grow with the later
// work; for now it holds the terminal view's place, the heartbeat timer and
// the Help menu.

#include <QMainWindow>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

namespace mv {

class App;

class Terminal : public QMainWindow {
    Q_OBJECT
public:
    explicit Terminal(App& app, QWidget* parent = nullptr);

    // The main window's load step (window built, not shown).
    void Form_Load();

    // The 25 ms heartbeat (started by the load step once the host side runs).
    QTimer CurBlinkTimer;

    // Help menu: "&About Morvex", "Web-based &Manual", "Web-based &FAQs".
    QMenu* HelpMenu = nullptr;
    QAction* AboutMorvex = nullptr;
    QAction* OnLineManual = nullptr;
    QAction* OnlineFAQ = nullptr;
    void AboutMorvex_Click();
    void OnLineManual_Click();
    void OnlineFAQ_Click();

    // Called when the window is closed by its close box: the program's shutdown.
    std::function<void()> Unload;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
};

} // namespace mv
