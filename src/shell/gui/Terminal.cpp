#include "shell/gui/Terminal.h"

#include "shell/App.h"
#include "shell/gui/About.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace mv {

Terminal::Terminal(App& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setWindowTitle("Morvex");
    CurBlinkTimer.setInterval(25);
    QObject::connect(&CurBlinkTimer, &QTimer::timeout, this, [this] { app_.host.CurBlinkTimer_Timer(); });

    // The terminal view takes this place as the central widget.
    auto* place = new QWidget(this);
    place->setAutoFillBackground(true);
    QPalette pal = place->palette();
    pal.setColor(QPalette::Window, Qt::black);
    place->setPalette(pal);
    place->setMinimumSize(80 * 8 + 16, 24 * 16 + 16);
    setCentralWidget(place);

    HelpMenu = menuBar()->addMenu("&Help");
    AboutMorvex = HelpMenu->addAction("&About Morvex");
    HelpMenu->addSeparator();
    OnLineManual = HelpMenu->addAction("Web-based &Manual");
    OnlineFAQ = HelpMenu->addAction("Web-based &FAQs");
    connect(AboutMorvex, &QAction::triggered, this, [this] { AboutMorvex_Click(); });
    connect(OnLineManual, &QAction::triggered, this, [this] { OnLineManual_Click(); });
    connect(OnlineFAQ, &QAction::triggered, this, [this] { OnlineFAQ_Click(); });

    app_.shell.ShowAbout = [this] {
        About about(app_.shell.DocumentationAddress, this);
        about.exec();
        if (centralWidget())
            centralWidget()->setFocus();
    };
}

void Terminal::Form_Load()
{
    ensurePolished();
    adjustSize();
}

void Terminal::AboutMorvex_Click()
{
    app_.shell.AboutMorvex_Click();
}

void Terminal::OnLineManual_Click()
{
    app_.shell.OnLineManual_Click();
}

void Terminal::OnlineFAQ_Click()
{
    app_.shell.OnlineFAQ_Click();
}

void Terminal::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (Unload)
        Unload();
}

void Terminal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The main window's activation hides the splash window.
    app_.shell.ShowSplash(false);
}

} // namespace mv
