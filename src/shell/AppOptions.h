#pragma once

#include <string>

namespace mv {

// How the application object is made: the program folder and the size of
// display memory.
struct AppOptions {
    // Program folder; empty = $MORVEX_HOME, else ~/.local/share/morvex.
    std::string programFolder;
    // Display memory rows (MaxRow + 1); tests may ask for a smaller ring.
    int memoryRows = 15000;
};

} // namespace mv
