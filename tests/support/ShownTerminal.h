#pragma once
// The main window loaded, shown and active in-process, with a recording
// link in place of the connection: for tests that drive the real window,
// its menus and their shortcuts.

#include "support/TestApp.h"

#include "comm/Transport.h"
#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QTest>

namespace mvtest {

struct ShownTerminal {
    ShownTerminal() : splash(*app, "")
    {
        splash.EndProgram = [](int) {};
        load = splash.Form_Load();
        t = splash.terminal();
        if (!load || !t) return;
        link = new mv::RecordingTransport();
        app->comm.AttachLink(std::unique_ptr<mv::Transport>(link));
        app->comm.SetAutoLF(false);
        app->shell.PictureInterval.stop();
        app->shell.PictureInterval_Timer();
        t->activateWindow();
        active = QTest::qWaitForWindowActive(t);
        t->view()->TerminalWindow()->setFocus();
    }
    ~ShownTerminal() { splash.Form_Unload(); }

    TestApp app{60};
    mv::MV splash;
    mv::Terminal* t = nullptr;
    mv::RecordingTransport* link = nullptr;
    bool load = false, active = false;
};

} // namespace mvtest
