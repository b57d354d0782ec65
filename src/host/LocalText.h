#pragma once
// Text the program shows in the terminal as if it came from the host (the host's input).
// One interface for every subsystem that needs it.

#include <string_view>

namespace mv {

class LocalText {
public:
    virtual void AppendLocal(std::string_view text) = 0;

protected:
    ~LocalText() = default;
};

} // namespace mv
