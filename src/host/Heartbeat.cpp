// The 25 ms heartbeat: runs the receive poll on every tick and advances the
// blink clock every sixth tick. The link's reading (LinkReading) ticks it
// while a tick has work, and sleeps until the blink step otherwise; tests
// and tools call CurBlinkTimer_Timer headless.

#include "host/HostStream.h"
#include "platform/Platform.h"
#include "comm/Comm.h"
#include "comm/Transport.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "forms_inline/FormsInline.h"

#include <cmath>

namespace mv {

void HostStream::CurBlinkTimer_Timer()
{
    // One turn at a time: a tick that comes while a reader works (a form's
    // run, a box opened inside a poll) waits for the next. The tick reads
    // only while the terminal reads (below); it keeps the forms window's
    // marks meanwhile.
    LinkReading::Turn turn(reading, LinkReading::Reader::None);
    if (!turn) return;
    ++tickCount_;
    Rendering& render = *links_.painter;
    host_needs::ProgramSteps& shell = *links_.steps;

    // The host's request to end the form: the forms window is closed (its
    // unload step refuses while the host's forms application runs).
    host_needs::FormsWindowUpkeep& forms = *links_.formsState;
    if (forms.TakeExitRequest()) shell.RunStep("Form_Unload", [&] { forms.CloseForHost(); });
    // While the forms window reads the link it has the terminal: no poll,
    // and the blink clock stands still until it is gone; the tick only
    // keeps the window's marks current.
    if (reading.FormsReads()) {
        // A host forms application ends with the link it ran over.
        if (!links_.linkIn->LinkOpen()) download.SetHostFormsAppActive(false);
        // Not while the form is being rebuilt (a tick let through by its
        // event processing).
        if (!forms.FormBuildRunning()) shell.RunStep("DisplayCursor", [&] { forms.KeepMarksCurrent(); });
        return;
    }

    // A host forms application ends with the link it ran over.
    if (!links_.linkIn->LinkOpen()) download.SetHostFormsAppActive(false);

    // The window's upkeep: key-row colours and the font size follow the system.
    shell.HeartbeatSystemColors();
    shell.HeartbeatScreenMetrics();
    // A form drawn in the terminal window in a layout of its own: the back
    // picture's size follows the screen's width and depth (the next rebuild
    // of the bitmaps uses it).
    const FormsInline& inlineForms = *links_.inlineForms;
    if (inlineForms.InTerminalFormsMode() && inlineForms.InTerminalFormLayout() != 0 && inlineForms.FormHeight() > 0)
        render.ApplyBackBitmapBudget();

    // From here on a failing step is skipped and the tick goes on; its
    // failure is reported once while it lasts.
    shell.RunStep("PollingCommBuffer", [this] { PollInTurn(); });
    // The serial line's carrier, overruns and a port that went away; a
    // closed SSH channel.
    links_.linkIn->WatchLink();

    if (blinkTickCount_ > 5) {
        shell.RunStep("BlinkStep", [&] {
            render.BlinkStep();
            // While text waits, the receive poll does the repainting.
            if (input.empty()) render.RequestRepaint();
        });
        blinkTickCount_ = 0;
        ++blinkSteps_;
    }
    ++blinkTickCount_;
    // The tick ends with the paint it or the steps above asked for.
    shell.RunStep("CarryOutRepaint", [&] { render.CarryOutRepaint(); });
}

void HostStream::LinkDataArrived() { reading.ReadSoon(); }

bool HostStream::TickHasWork() const
{
    // Text to take, or a link that waits for its reading to resume.
    if (!input.empty() || input.LinkPaused() || !links_.linkIn->NetInBuf().empty() || links_.mem->TextWaiting()) return true;
    // ESC @ or a script's wait ends on a tick; a capture gives up on one;
    // a form waiting for its window is shown on one.
    if (holdUntil_ > 0 || download.Active() || download.ShowRequested()) return true;
    // The script's commands take their turns in the poll.
    if (links_.script->ScriptActive()) return true;
    // A form drawn in the window keeps its bitmaps to the screen.
    if (links_.inlineForms->InTerminalFormsMode()) return true;
    // A serial line's carrier and overruns are looked at on every tick.
    const Transport* link = links_.linkIn->link();
    return link && link->IsSerial();
}

double HostStream::Clock() const { return platform_.MonotonicSeconds(); }

} // namespace mv
