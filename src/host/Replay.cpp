/*
 * Feeds host bytes through the receive path piece by piece, polling after each, then drains what
 * still waits; the visible lines can be dumped as text.
 */
#include "host/Replay.h"
#include "shell/App.h"

#include <chrono>
#include <thread>

namespace mv {

void DrainReceive(App& app, bool skipHolds)
{
    HostStream& host = app.host;
    // The largest value, so the first pass can't count as stalled.
    std::size_t lastWaiting = static_cast<std::size_t>(-1);
    for (;;) {
        if (host.Holding()) {
            if (skipHolds) {
                host.HoldUntil = 0;
            } else {
                const double left = host.HoldUntil - app.platform.MonotonicSeconds();
                if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
            }
        }
        host.PollingCommBuffer();
        const std::size_t waiting = host.ReceiveBuffer.size() + app.comm.NetInBuf.size();
        if (waiting == 0) break;
        if (!app.keyboard.DisplayRunning) break;
        // A count that didn't shrink ends the loop, unless a hold stopped the poll; then the next
        // round waits it out or cancels it.
        if (waiting >= lastWaiting && !host.Holding()) break;  // no progress possible
        lastWaiting = waiting;
    }
}

void FeedHostBytes(App& app, std::string_view bytes, std::size_t chunk, bool skipHolds)
{
    // Zero means one piece; 10 bytes with chunk 4 go as 4, 4 and 2.
    if (chunk == 0) chunk = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        app.comm.ReceiveFromLink(bytes.substr(at, chunk));
        if (skipHolds && app.host.Holding()) app.host.HoldUntil = 0;
        app.host.PollingCommBuffer();
    }
    DrainReceive(app, skipHolds);
}

std::string WindowDump(App& app)
{
    const DisplayMemory& m = app.mem;
    std::string out;
    for (int line = 0; line < app.render.ScreenRows; ++line) {
        const int row = m.RowOfLine(line);
        if (line > 0) out += "\r\n";
        out += m.DumpTextBuffers(row, row);
    }
    return out;
}

} // namespace mv
