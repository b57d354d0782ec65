#include "shell/WindowPorts.h"

#include "shell/App.h"

namespace mv {

int RecordingStartUpWindow::ShowTerminal()
{
    ++terminalShown;
    return showResult;
}

void RecordingStartUpWindow::StopHeartbeat()
{
    ++heartbeatStops;
    app_.host.reading.Stop();
}

void RecordingStartUpWindow::UnloadStartUpWindow()
{
    // As the start-up window's unload: the shutdown, then the main window's
    // unload step (nothing when it has begun already).
    ++unloads;
    app_.shell.ShutDown();
    app_.shell.UnloadMainWindow();
}

void RecordingTerminalWindow::MeasureDisplay(int& width, int& height, int& depth)
{
    if (screenWidth <= 0) return;
    width = screenWidth;
    height = screenHeight;
    depth = screenDepth;
}

int RecordingTerminalWindow::SystemColor(int index)
{
    switch (index) {
    case 7: return menuText;
    case 15: return buttonFace;
    case 20: return buttonHighlight;
    case 22: return light3d;
    default: return 0;
    }
}

void RecordingTerminalWindow::UnloadWindow()
{
    // Closing the window runs its unload step.
    ++unloads;
    int cancel = 0;
    app_.shell.Form_Unload(cancel);
}

} // namespace mv
