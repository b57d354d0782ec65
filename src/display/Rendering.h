#pragma once
// Terminal window rendering: cell metrics, screen geometry, colour schemes and the painter's state.

namespace mv {

class App;

class Rendering {
public:
    explicit Rendering(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
