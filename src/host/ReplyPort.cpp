// The terminal side of the reply gate: its transmit path, the event run
// after the handshake's DC2, the table of reply kinds built at the host's DC1
// and the host-ready step (keyboard unlock, a function key held back for the
// host).

#include "host/HostStream.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "display/Rendering.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <utility>

namespace mv {

namespace {
std::string ThreeDigits(int n)
{
    std::string s = "00" + std::to_string(std::abs(n));
    return s.substr(s.size() - 3);
}
} // namespace

HostStream::HostStream(Platform& platform) : HostDialogue(platform), download(platform), replyPort_(*this)
{
    Replies.Attach(replyPort_);
}

void HostStream::Connect(const Links& links)
{
    links_ = links;
    download.Connect({links.files, links.steps, &outbox});
    outbox.SetCarrier([this] { reading.CarryOutEffects(); });
    outbox.SetPassEndFlag(&exitPoll_);
    reading.Connect(*this, input, links_);
    // Display memory meets the host's DC1 inside text insertion and hands it here.
    links.mem->SetHostDC1Handler([this] {
        if (Replies.OnDC1()) return DisplayMemory::AfterDC1::Return;
        // The key held back for the host waits for the pass's end, and the
        // insertion ends at its DC1.
        return std::exchange(heldKey_.endInsertion, false) ? DisplayMemory::AfterDC1::End
                                                           : DisplayMemory::AfterDC1::GoOn;
    });
}

void HostStream::TerminalReplyPort::Transmit(const std::string& bytes, bool autoLF)
{
    host_.links_.linkOut->xmitchar(bytes, autoLF);
}

ReplyGate::Built HostStream::TerminalReplyPort::BuildReply(int kind, ReplyGate& gate)
{
    Comm& comm = *host_.links_.linkOut;
    HostStream& host = host_;
    const DisplayMemory& m = *host_.links_.mem;

    ReplyGate::Built built;
    const bool block = (host_.links_.modes->XmitMode() & 4) != 0;
    const char terminator = (block && !host_.links_.modes->StrapD()) ? ctl::RS : ctl::CR;
    switch (kind) {
    case 1: {
        const std::string echo = host_.links_.userKeys->TakePendingEchoText();
        if (!echo.empty() && comm.LocalEchoRule())
            host.input.AppendLocal(echo + ctl::DC1);
        built.runHeldKey = false;
        break;
    }
    case 2:
        if (comm.LocalEchoRule())
            host.input.AppendLocal(gate.BlockBuffer());
        break;
    case 3:
        host_.links_.blockReplies->ExecEscd();
        built.autoLF = !(host_.links_.modes->XmitMode() != 0 && !host_.links_.modes->StrapD());
        break;
    case 4:
        gate.SetReply(host_.links_.blockReplies->BuildAbsAddr() + terminator);
        break;
    case 5:
        gate.SetReply(std::string(1, ctl::ESC) + "&a" + ThreeDigits(m.CurCol()) + "c" + ThreeDigits(m.CurRow()) + "Y" +
                      terminator);
        break;
    case 6: gate.SetReply(host.BuildTerminalStatus(-1, 0)); break;
    case 7: gate.SetReply(host.BuildTerminalStatus(0, 0)); break;
    case 8: gate.SetReply(host.BuildTerminalStatus(1, 0)); break;
    case 9: gate.SetReply(host.BuildTerminalStatus(2, 0)); break;
    case 10: gate.SetReply(host.BuildTerminalStatus(3, 0)); break;
    case 11: gate.SetReply(host.BuildTerminalStatus(4, 0)); break;
    case 12: gate.SetReply(host.BuildTerminalStatus(5, 0)); break;
    case 13: gate.SetReply(host.BuildTerminalStatus(6, 4)); break;
    case 14: gate.SetReply(host.BuildTerminalStatus(6, 6)); break;
    case 15: gate.SetReply(host.BuildTerminalStatus(7, 0)); break;
    case 16: gate.SetReply(host.BuildTerminalStatus(8, 0)); break;
    case 17: host_.links_.blockReplies->BuildBlockEnter2(); break;
    case 18: host_.links_.blockReplies->BuildBlockEnter3(); built.autoLF = false; break;
    case 19: host_.links_.blockReplies->BuildBlockEnter4(); built.autoLF = false; break;
    case 20: host_.links_.blockReplies->BuildBlockEnter1(); built.autoLF = false; break;
    case 21: break;  // a forms reply: goes out as it waits
    default: gate.ClearReply(); break;
    }
    return built;
}

void HostStream::TerminalReplyPort::HostReadyStep(bool runHeldKey)
{
    FunctionKeys& fk = *host_.links_.userKeys;
    // The keyboard unlocks, except in record mode.
    if (host_.links_.records->RecordModeState() == 0)
        host_.links_.keys->SetKeyboardLocked(false);
    // A function key that waited for the host runs now or, inside the
    // receive pass, once the pass has returned (it may run a command or a
    // script, or open a window), before the text after the DC1.
    if (!runHeldKey) return;
    fk.HostAnswered();
    if (fk.PendingFuncKey() == -1) return;
    if (host_.PassRunning()) host_.RunHeldKeyAfterPass(HeldKeyAt::DC1);
    else fk.RunPendingFuncKey();
}

void HostStream::RunHeldKeyAfterPass(HeldKeyAt at)
{
    if (heldKey_.posted) {
        // A later DC1 or DC2 of the same text: its steps follow the key.
        heldKey_.readyAfter = heldKey_.answeredAfter = true;
        return;
    }
    // At a DC1 the key finds the host's ready flag as the DC1 found it, and
    // the DC1 step sets it once the key has run; a DC2 sets it first.
    heldKey_ = {.posted = true,
                .hostReady = Replies.DC1Received(),
                .readyAfter = at == HeldKeyAt::DC1,
                .endInsertion = at == HeldKeyAt::DC1,
                .holdText = at == HeldKeyAt::DC2,
                .text = {}};
    outbox.PostAhead({.kind = Effect::Kind::RunHeldKey});
}

// The effect: the key, then what its DC1 or DC2 step and the insertion
// around it would have done after it.
void HostStream::RunHeldKey()
{
    HeldKey held = std::move(heldKey_);
    heldKey_ = {};
    if (!held.hostReady) Replies.MarkHostBusy();
    links_.userKeys->RunPendingFuncKey();
    if (held.readyAfter) Replies.MarkHostReady();
    // Then the text, as the insertion would have gone on with it after the
    // key, in a pass of its own.
    {
        const Outbox::Pass pass(outbox);
        const Platform::NoEvents bar(platform_);
        if (!held.text.empty() || links_.mem->TextWaiting()) links_.mem->UpdateTextBuf(held.text);
        if (held.answeredAfter) links_.userKeys->HostAnswered();
        if (held.holdText) EndDisplayFunctionsIfDue();
        links_.painter->CarryOutRepaint();
    }
    // What that posted is carried out next, with the effects already
    // waiting; the poll's next pass reads on after them.
}

} // namespace mv
