// The program: a Qt application, the application object, the splash window.
#include "comm/gui/SshLogin.h"
#include "output/gui/OutputWindows.h"
#include "platform/gui/PlatformGui.h"
#include "shell/App.h"
#include "shell/gui/MV.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Whole-number scale factors on high-density screens, so the terminal
    // picture is enlarged pixel for pixel and its cells stay exact.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication qtApp(argc, argv);
    // The command line: the whole text after the program's name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);

    mv::App app;
    mv::InstallDesktopPlatform(app);
    mv::InstallSshWindows(app);
    mv::InstallOutputWindows(app);
    // Activation registers the program for its script files.
    app.shell.FileAssociationEnabled = true;
    app.shell.ProgramExecutable = QCoreApplication::applicationFilePath().toStdString();
    mv::MV splash(app, commandLine);
    if (!splash.Form_Load())
        return 1;
    return qtApp.exec();
}
