// The 25 ms heartbeat: runs the receive poll on every tick and advances the
// blink clock every sixth tick. The window's timer only calls
// CurBlinkTimer_Timer, so tests and tools drive it headless.

#include "host/HostStream.h"
#include "shell/App.h"

#include <cmath>

namespace mv {

void HostStream::CurBlinkTimer_Timer()
{
    ++TickCount;
    Rendering& render = app_.render;

    // The host's request to end the form: the forms window is closed (its
    // unload step refuses while the host's forms application runs).
    Forms& forms = app_.forms;
    if (forms.PlexaExitRequest) {
        forms.PlexaExitRequest = false;
        try {
            forms.Life.Close();
        } catch (...) {
        }
    }
    // While the forms window is up it has the terminal: no poll, and the
    // blink clock stands still until it is gone; the tick only keeps the
    // window's marks current.
    if (forms.PlexaWindowActive) {
        // A host forms application ends with the link it ran over.
        if (!app_.comm.LinkOpen()) download.SetHostFormsAppActive(false);
        // Not while the form is being rebuilt (a tick let through by its
        // event processing).
        if (!forms.Life.ResizeInProgress && !forms.Script.Running()) {
            try {
                forms.Redraw.DisplayCursor();
            } catch (...) {
            }
        }
        return;
    }

    // A host forms application ends with the link it ran over.
    if (!app_.comm.LinkOpen()) download.SetHostFormsAppActive(false);

    // The window's upkeep: key-row colours and the font size follow the system.
    app_.shell.HeartbeatSystemColors();
    app_.shell.HeartbeatScreenMetrics();
    // A form drawn in the terminal window in a layout of its own: the back
    // picture's size follows the screen's width and depth (the next rebuild
    // of the bitmaps uses it).
    const FormsInline& inlineForms = app_.formsInline;
    if (inlineForms.InTerminalFormsMode() && inlineForms.InTerminalFormLayout() != 0 && inlineForms.FormHeight() > 0)
        render.ApplyBackBitmapBudget();

    // From here on a failing step is skipped and the tick goes on.
    try {
        PollingCommBuffer();
    } catch (...) {
    }
    // The serial line's carrier, overruns and a port that went away; a
    // closed SSH channel.
    app_.comm.WatchLink();

    if (BlinkTickCount > 5) {
        try {
            render.BlinkStep();
            // While text waits, the receive poll does the repainting.
            if (input.empty()) render.RequestRepaint();
        } catch (...) {
        }
        BlinkTickCount = 0;
    }
    ++BlinkTickCount;
    // The tick ends with the paint it or the steps above asked for.
    try {
        render.CarryOutRepaint();
    } catch (...) {
    }
}

void HostStream::LinkDataArrived()
{
    // Within one tick of the last delivery the data is part of a burst.
    const double now = app_.platform.MonotonicSeconds();
    const bool afterQuiet = now - lastDelivery_ >= Shell::HeartbeatInterval / 1000.0;
    lastDelivery_ = now;
    if (afterQuiet && !arrivalPoll_.isActive()) arrivalPoll_.start();
}

void HostStream::PollSoon()
{
    if (!arrivalPoll_.isActive()) arrivalPoll_.start();
}

void HostStream::PollOnArrival()
{
    // Only where a tick would poll: while the heartbeat runs, once display
    // memory exists, and not while the forms window reads the link itself.
    const Shell& shell = app_.shell;
    if (!shell.HeartbeatEnabled || !shell.DisplayMemoryReady || app_.forms.PlexaWindowActive) return;
    try {
        PollingCommBuffer();
    } catch (...) {
    }
}

} // namespace mv
