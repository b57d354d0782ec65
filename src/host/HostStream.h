#pragma once
// Host data stream: heartbeat, receive poll, escape-sequence interpreter and replies.

namespace mv {

class App;

class HostStream {
public:
    explicit HostStream(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
