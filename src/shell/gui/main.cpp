// The program: a Qt application, the application object, the splash window.
#include "comm/gui/SshLogin.h"
#include "forms/gui/FormsWindowsInstall.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/gui/SoundModule.h"
#include "output/gui/OutputWindows.h"
#include "platform/LargeBlocks.h"
#include "platform/gui/DeferredIcons.h"
#include "platform/gui/ImageTransport.h"
#include "platform/gui/PlatformGui.h"
#include "platform/gui/SessionBus.h"
#include "platform/gui/XEventWake.h"
#include "shell/App.h"
#include "shell/gui/ExitSignals.h"
#include "shell/gui/MV.h"

#include <QApplication>

#include <memory>
#include <string>

int main(int argc, char** argv)
{
    // Large blocks (pictures, layers) go back to the system when freed, so
    // that the memory a large form took does not stay with the program.
    mv::GiveLargeBlocksOwnPages();
    // Whole-number scale factors on high-density screens, so the terminal
    // picture is enlarged pixel for pixel and its cells stay exact.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    const bool noSessionBus = mv::MarkMissingSessionBus();
    const bool picturesInRequests = mv::MarkPicturesInRequests();
    QApplication qtApp(argc, argv);
    mv::SettlePicturesInRequests(picturesInRequests);
    mv::SettleSessionBus(noSessionBus);
    mv::WakeWithXEvents(&qtApp);
    mv::InstallDeferredIconStyle();
    // The command line: the whole text after the program's name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);

    mv::App app;
    // A state the program must never reach is written to the trace, the
    // forms debug log and standard error, and the program goes on. The sink
    // is taken back before the application object goes.
    mv::Platform::SetFaultSink([&app](const std::string& what) { app.shell.Errors().ReportProgramFault(what); });
    struct FaultSinkReset {
        ~FaultSinkReset() { mv::Platform::SetFaultSink({}); }
    } faultSinkReset;
    mv::InstallDesktopPlatform(app);
    mv::InstallSshWindows(app);
    mv::InstallOutputWindows(app);
    mv::InstallFormsLoaderWindow(app);
    // Activation registers the program for its script files.
    app.shell.EnableFileAssociation();
    app.shell.SetProgramExecutable(QCoreApplication::applicationFilePath().toStdString());
    // The sound devices of the forms drawn in the terminal window play
    // through Qt Multimedia here (the headless core records them), loaded
    // with its module when a form first opens a sound.
    app.formsInline.SetSoundPort(std::make_unique<mv::SoundModulePort>(
        mv::SoundModulePort::Candidates(app.shell.ProgramExecutable())));
    // The Help menu opens the documentation installed with this program.
    if (std::string doc = mv::Shell::FindDocumentation(
            mv::Shell::DocumentationCandidates(app.shell.ProgramExecutable()));
        !doc.empty())
        app.shell.SetDocumentationAddress(doc);
    mv::MV splash(app, commandLine);
    // A termination request (SIGTERM, SIGHUP at logout, SIGINT from Ctrl+C
    // in the shell that started the program) takes the normal way out: the
    // settings are saved and the temporary files go, and an error on the
    // way is written out rather than shown. One that comes while start-up
    // runs is carried out when start-up has finished.
    bool started = false, pending = false;
    mv::ExitSignals exitSignals([&](int) {
        if (started) splash.ExitOnSignal();
        else pending = true;
    });
    const int status = [&] {
        if (!splash.Form_Load())
            return 1;
        started = true;
        if (pending) {
            splash.ExitOnSignal();
            return 0;
        }
        return qtApp.exec();
    }();
    // The program is on its way out: a further signal (a second Ctrl+C)
    // changes nothing while the windows and the application object go.
    exitSignals.HoldUntilExit();
    return status;
}
