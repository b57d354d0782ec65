#pragma once
// The click that closed a window or a panel, let go of (the editor).
// One interface for every subsystem that needs it.

namespace mv {

class ClickGuard {
public:
    virtual void ClearIgnoreNextClick() = 0;

protected:
    ~ClickGuard() = default;
};

} // namespace mv
