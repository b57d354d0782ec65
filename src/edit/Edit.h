#pragma once
// Selection, clipboard, find/replace and tab stops.

namespace mv {

class App;

class Edit {
public:
    explicit Edit(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
