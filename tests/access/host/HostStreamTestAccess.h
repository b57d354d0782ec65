#pragma once
// Direct access to the host stream's filter, clock and hold fields for test
// fixtures that start from a given state (a hold that has just run out, a
// blink clock about to step). The program itself changes them only through
// HostStream's operations.

#include "host/HostStream.h"

namespace mv {

struct HostStreamTestAccess {
    explicit HostStreamTestAccess(HostStream& h)
        : LastWasLF(h.lastWasLF_), BlinkTickCount(h.blinkTickCount_), HoldUntil(h.holdUntil_),
          AltSetLineDrawing(h.altSetLineDrawing_)
    {
    }
    bool& LastWasLF;
    int& BlinkTickCount;
    double& HoldUntil;
    bool& AltSetLineDrawing;
};

inline HostStreamTestAccess RawHost(HostStream& h) { return HostStreamTestAccess(h); }

} // namespace mv
