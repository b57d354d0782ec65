#pragma once
// Settings files and terminal preferences.

namespace mv {

class App;

class Settings {
public:
    explicit Settings(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
