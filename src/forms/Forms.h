#pragma once
// The forms window: object model, drawing, host link and form scripts, life and input.

namespace mv {

class App;

class Forms {
public:
    explicit Forms(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
