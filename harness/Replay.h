#pragma once
// Feeding raw host bytes to the terminal exactly as a network link delivers
// them (NetInBuf, then the receive poll), and reading back the window as the
// display-memory dump shows it. Used by the replay tool, tests, benchmarks
// and the fuzz target.

#include <cstddef>
#include <string>
#include <string_view>

namespace mv {

class App;

// Appends bytes to NetInBuf in pieces of chunk bytes (0 = all at once),
// running the reader's poll after each piece (the terminal's receive poll,
// or the forms window's ticks while that window reads the link), then
// drains what waits.
// With skipHolds, an ESC @ hold is cut short instead of waited for.
void FeedHostBytes(App& app, std::string_view bytes, std::size_t chunk = 0, bool skipHolds = false);

// Runs the reader's poll until no text waits (or no progress is possible:
// paused display, a capture that waits for more input).
void DrainReceive(App& app, bool skipHolds = false);

// What a replay produced: the window in the dump format and every byte the
// terminal transmitted, over all the links it held.
struct ReplayOutput {
    std::string dump;
    std::string replies;
};

// Where a replay starts: from app as it stands, or from the state the
// program starts in (start-up's core state, the host ready, and the main
// window's load run headless: settings defaults and file, straps, user
// keys, display memory, the connection).
enum class ReplayStart { AsIs, ProgramStartUp };

// Replays host output on app: installs an opener that gives the program a
// recording link whenever it opens or replaces its connection (the load, a
// hard reset, a serial-line change), all writing to one reply record; with
// ProgramStartUp runs the main window's load, which opens the first link;
// feeds bytes and returns the window and the replies. The replay tool starts
// from the program's start-up state.
ReplayOutput ReplayHostBytes(App& app, std::string_view bytes, std::size_t chunk = 0, bool skipHolds = false,
                             ReplayStart start = ReplayStart::AsIs);

// The window's rows (TopRow and the ScreenRows - 1 rows after it along the
// ring) in the display-memory dump format, CR LF line ends.
std::string WindowDump(App& app);

} // namespace mv
