#pragma once
// The communications trace, written by the output.
// One interface for every subsystem that needs it.

#include <string>

namespace mv {

class TraceLog {
public:
    virtual bool TraceMode() const = 0;
    virtual void TraceLogLine(const std::string& Label, const std::string& Data) = 0;

protected:
    ~TraceLog() = default;
};

} // namespace mv
