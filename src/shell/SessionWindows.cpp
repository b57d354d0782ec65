#include "shell/SessionWindows.h"

#include "platform/Platform.h"

namespace mv {

bool SessionWindows::FormsShowWaits()
{
    formWaits_ = BoxOpen();
    return formWaits_;
}

void SessionWindows::FormsHandedBack()
{
    shown_ = Shown::Terminal;
    normalStep_ = 0;
    platform_.Desktop().FormsWindowClosed();
}

void SessionWindows::FormsMaximised(int normalStep) { normalStep_ = normalStep; }

int SessionWindows::FormsRestored()
{
    const int step = normalStep_;
    normalStep_ = 0;
    return step;
}

bool SessionWindows::BoxOpen() const
{
    // A dialog or a box holds its own loop, or is up without one, over the
    // window it was opened from: a forms window shown meanwhile would take
    // that window away and be held by the box's modality in turn.
    return platform_.ModalDepth() > 0 || platform_.Desktop().BoxUp();
}

} // namespace mv
