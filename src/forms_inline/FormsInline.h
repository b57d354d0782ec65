#pragma once
// Forms drawn in the terminal window (inactive unless its mode flag is set).

namespace mv {

class App;

class FormsInline {
public:
    explicit FormsInline(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
