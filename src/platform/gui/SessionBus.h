#pragma once
// Qt's accessibility bridge connects to the session's D-Bus when the first
// widget reports to it. Without a bus address in the environment and without
// the user's bus in the runtime folder the D-Bus library would try to start
// a bus with its launcher, `dbus-launch`; where no launcher is installed
// that attempt forks and fails every time (several milliseconds on the road
// to the first window) and the bridge stays off.
// These two steps make it fail at once in that case, for this process only.

namespace mv {

// Before the application object: when no bus can be reached (no bus
// address, no user bus at $XDG_RUNTIME_DIR/bus and no launcher on the
// search path), marks the bus as absent. True when it did.
bool MarkMissingSessionBus();

// After the application object: lets the bridge find the bus absent, then
// puts the environment back as it was, for the programs this one starts.
void SettleSessionBus(bool marked);

} // namespace mv
