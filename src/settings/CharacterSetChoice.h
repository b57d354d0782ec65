#pragma once
// The host's character set as the settings hold it.
// One interface for every subsystem that needs it.

#include <string>

namespace mv {

class CharacterSetChoice {
public:
    virtual const std::string& HostCharacterSet() const = 0;

protected:
    ~CharacterSetChoice() = default;
};

} // namespace mv
