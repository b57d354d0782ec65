#pragma once
// Function keys, block mode and format mode.

namespace mv {

class App;

class FunctionKeys {
public:
    explicit FunctionKeys(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
