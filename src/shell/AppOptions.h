#pragma once
// The options the program is started with.

#include <string>

namespace mv {

struct AppOptions {
    // Program folder; empty = $MORVEX_HOME, else ~/.local/share/morvex.
    std::string programFolder;
    // Display memory rows (MaxRow + 1); tests may ask for a smaller ring.
    int memoryRows = 15000;
};

} // namespace mv
