#pragma once
// Application shell: program folders, temporary files, start-up state, error reporting.

namespace mv {

class App;

class Shell {
public:
    explicit Shell(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
