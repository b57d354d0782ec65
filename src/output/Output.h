#pragma once
// Printing, logging, record mode and file dialogs.

namespace mv {

class App;

class Output {
public:
    explicit Output(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
