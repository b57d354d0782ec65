#pragma once
// Whether the user cancelled the dialog last opened (the settings keep it).
// One interface for every subsystem that needs it.

namespace mv {

class DialogCancel {
public:
    virtual void ClearDialogCancelled() = 0;
    virtual void MarkDialogCancelled() = 0;

protected:
    ~DialogCancel() = default;
};

} // namespace mv
