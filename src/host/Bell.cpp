#include "host/HostStream.h"
#include "platform/Platform.h"

namespace mv {

namespace {
// About as long as the desktop's beep sounds.
constexpr double kBellSeconds = 0.1;
} // namespace

// The terminal's bell: the desktop's beep, unless the last one is still
// sounding.
void HostStream::MVBell()
{
    const double now = platform_.MonotonicSeconds();
    if (lastBell_ >= 0 && now >= lastBell_ && now - lastBell_ < kBellSeconds) return;
    lastBell_ = now;
    platform_.beep();
}

} // namespace mv
