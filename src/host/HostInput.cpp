// The host input's link, flow-control and ENQ operations.

#include "host/HostInput.h"
#include "host/ControlChars.h"

namespace mv {

// Text from the link gathers in one queue, and the amount waiting there decides when the link
// pauses and which flow-control byte is due, while ENQ bytes are cut out before interpretation.
bool HostInput::Pull(Transport* link, std::string& netIn, TraceFn trace, void* ctx)
{
    // Tested only before taking, so one large delivery can carry the queue past the cap.
    if (ReceiveBuffer.size() >= Cap) return false;
    if (link && link->IsSerial()) {
        std::string in = link->ReadInput();
        if (!in.empty()) {
            if (trace) trace(ctx, in);
            ReceiveBuffer.append(in);
        }
    }
    if (!netIn.empty()) {
        if (trace) trace(ctx, netIn);
        ReceiveBuffer.appendTaking(netIn);
    }
    return true;
}

void HostInput::ApplyBackPressure(Transport* link, std::size_t netInWaiting)
{
    if (!link) return;
    const std::size_t waiting = ReceiveBuffer.size() + netInWaiting;
    if (waiting > Cap) {
        link->SetReceivePaused(true);
        // From 524288 to 1048576 waiting bytes neither branch runs and the link keeps its state.
        linkPaused_ = true;
    } else if (waiting < Cap / 2) {
        link->SetReceivePaused(false);
        linkPaused_ = false;
    }
}

char HostInput::FlowControlDue(bool enabled) const
{
    if (FlowControlQuiet(enabled)) return 0;
    const std::size_t count = ReceiveBuffer.size();
    // After a DC3 at 50001 bytes, 20000 gives 0 and 9999 gives DC1, repeated until FlowControlSent
    // records it.
    if (count < ResumeBelow && XoffSent_) return ctl::DC1;
    if (count > StopAbove && !XoffSent_) return ctl::DC3;
    return 0;
}

bool HostInput::TakeEnq(bool respond)
{
    if (EnqQuiet(respond)) return false;
    const std::size_t p = ReceiveBuffer.find(ctl::ENQ, ReceiveBuffer.scanned());
    if (p == std::string_view::npos) {
        ReceiveBuffer.setScanned(ReceiveBuffer.size());
        return false;
    }
    ReceiveBuffer.erase(p);
    // The byte behind the removed ENQ now sits at p, so the next call finds an adjacent ENQ.
    ReceiveBuffer.setScanned(p);
    return true;
}

} // namespace mv
