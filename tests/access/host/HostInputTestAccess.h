#pragma once
// Test fixtures that build host-input states directly (a DC3 in force, the
// waiting text replaced) without a link or a poll.

#include "host/HostInput.h"

#include <string_view>

namespace mv {

struct HostInputTestAccess {
    explicit HostInputTestAccess(HostInput& in) : in_(in) {}
    HostInputTestAccess& SetXoffSent(bool sent)
    {
        in_.XoffSent_ = sent;
        return *this;
    }
    // The waiting text becomes text.
    HostInputTestAccess& SetWaiting(std::string_view text)
    {
        in_.ReceiveBuffer = text;
        return *this;
    }
    ReceiveQueue& Queue() { return in_.ReceiveBuffer; }
private:
    HostInput& in_;
};

inline HostInputTestAccess RawInput(HostInput& in) { return HostInputTestAccess(in); }

} // namespace mv
