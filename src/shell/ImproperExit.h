#pragma once
// The warning that refuses an exit while a host forms application runs: the
// main window's unload and the forms window's close show it.

namespace mv {

inline constexpr const char* kImproperExitTitle = "Improper Exit Warning";
inline constexpr const char* kImproperExitWarning =
    "Please exit your application in a\r"
    "graceful manner. After you do that,\r"
    "you may close your Morvex session.\r"
    "___________________________\r"
    "\r"
    "Or, if you find you're stuck, press\r"
    "OK on this screen and then press\r"
    "hard reset on the terminal to clear\r"
    "this warning and try again.";

} // namespace mv
