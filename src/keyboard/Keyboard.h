#pragma once
// Keyboard and local editing: key handling, cursor and editing procedures, insert mode.

namespace mv {

class App;

class Keyboard {
public:
    explicit Keyboard(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
