#include "shell/CommandGate.h"

#include <algorithm>
#include <utility>

namespace mv {

namespace {
// How often a waiting command looks whether the work has returned. Not 0:
// inside a timed wait with events a zero timer would fire without pause.
constexpr int kRetryMs = 20;
} // namespace

CommandGate::CommandGate(std::function<bool()> busy) : busy_(std::move(busy))
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, [this] { RunWaiting(); });
}

bool CommandGate::Run(QObject* source, std::function<void()> command)
{
    if (!command) return true;
    if (waiting_.empty() && !busy_()) {
        command();
        return true;
    }
    const bool known = std::any_of(waiting_.begin(), waiting_.end(), [source](const Entry& e) {
        return e.source && e.source == source;
    });
    if (!known) waiting_.push_back({source, source != nullptr, std::move(command)});
    // Run at once what may run already (the work returned before the
    // retry came round); else look again shortly.
    RunWaiting();
    return false;
}

void CommandGate::RunWaiting()
{
    if (running_) return;
    while (!waiting_.empty()) {
        if (busy_()) {
            if (!retry_.isActive()) retry_.start();
            return;
        }
        Entry next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.guarded && !next.source) continue;  // its menu item or window is gone
        running_ = true;
        struct Done {
            bool& running;
            ~Done() { running = false; }
        } done{running_};
        next.command();
    }
}

} // namespace mv
