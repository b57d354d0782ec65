#pragma once
// The keyboard's extended-character entry: its state, and its end.
// One interface for every subsystem that needs it.

namespace mv {

class ExtendCharMode {
public:
    virtual int ExtendCharState() const = 0;
    virtual void TurnOffExtendCharMode() = 0;

protected:
    ~ExtendCharMode() = default;
};

} // namespace mv
