// The reply gate's handshake: send or hold, the owed DC2 and the DC1 step.

#include "host/ReplyGate.h"

#include "host/ControlChars.h"

#include <cstdlib>

namespace mv {

int ReplyGate::RequestKind(int code, int datatype, const Straps& straps)
{
    const int k = std::abs(code);
    if (straps.G && straps.H) return 0;
    if (straps.G) return (datatype >= 1 && datatype <= 5) ? -k : 0;
    if (straps.H) return datatype == 2 ? k : 0;
    switch (datatype) {
    case 1:
    case 5: return straps.block ? -k : 0;
    case 2: return k;
    case 3: return !straps.block ? 0 : (straps.lineTransfer ? k : -k);
    default: return 0;
    }
}

void ReplyGate::SendNow(bool autoLF)
{
    port_->Transmit(BlockBuffer_, autoLF);
    BlockBuffer_.clear();
}

void ReplyGate::SendDC2(bool withCR)
{
    if (withCR) port_->Transmit(std::string(1, ctl::DC2) + ctl::CR, true);
    else port_->Transmit(std::string(1, ctl::DC2), false);
    BlockDataType_ = -BlockDataType_;
}

bool ReplyGate::AskHostWhenReady()
{
    if (BlockDataType_ >= 0 || !DC1Received_) return false;
    SendDC2();
    DC1Received_ = false;
    return true;
}

int ReplyGate::Offer(int kind)
{
    BlockDataType_ = kind;
    if (kind < 0) AskHostWhenReady();
    return kind;
}

bool ReplyGate::OnDC1()
{
    // An owed DC2 goes out alone; the reply follows at the next DC1.
    if (BlockDataType_ < 0) {
        port_->Transmit(std::string(1, ctl::DC2), false);
        BlockDataType_ = -BlockDataType_;
        DC1Received_ = false;
        return true;
    }

    // The reply of the waiting kind, sent when there is one.
    const Built built = port_->BuildReply(BlockDataType_, *this);
    if (!BlockBuffer_.empty()) {
        port_->Transmit(BlockBuffer_, built.autoLF);
        BlockBuffer_.clear();
    }
    BlockDataType_ = 0;

    // The keyboard unlocks and a key held for the host runs; it may leave a
    // reply of its own waiting.
    port_->HostReadyStep(built.runHeldKey);
    DC1Received_ = true;
    return false;
}

} // namespace mv
