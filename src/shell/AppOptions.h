#pragma once
// The options the program is started with.

#include <string>

namespace mv {

// A plain value, filled in by main and the tests' fixtures before the program
// is made; the application object keeps its own const copy.
struct AppOptions {
    // Program folder; empty = $MORVEX_HOME, else ~/.local/share/morvex.
    std::string programFolder;
    // Display memory rows (MaxRow + 1); tests may ask for a smaller ring.
    int memoryRows = 15000;
};

} // namespace mv
