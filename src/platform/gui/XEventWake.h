#pragma once
// Under X, Qt reads the server's events on a thread of its own and then
// wakes the program's thread to handle them: two wake-ups one after the
// other before a key press is seen, each of which can take a tenth of a
// millisecond on an idle processor. Watching the X connection here as well
// wakes the program's thread with the reader, so that a typed key is
// handled as soon as the reader has queued it. Nothing is read here: the
// events still come through Qt.

class QObject;

namespace mv {

// After the application object: watches the X connection for the life of
// owner. Does nothing on another platform, or when the connection cannot be
// watched.
void WakeWithXEvents(QObject* owner);

} // namespace mv
