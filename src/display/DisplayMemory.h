#pragma once
// Display memory: the ring of rows with their attribute runs, the cursor rows and text insertion.

namespace mv {

class App;

class DisplayMemory {
public:
    explicit DisplayMemory(App& app) : app_(app) {}

private:
    App& app_;
};

} // namespace mv
