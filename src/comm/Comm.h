#pragma once
// Connections and transmission.

namespace mv {

class App;

class Comm {
public:
    explicit Comm(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
