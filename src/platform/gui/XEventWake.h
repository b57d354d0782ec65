#pragma once
// Under X, Qt reads the server's events on a thread of its own and then
// wakes the program's thread to handle them: two wake-ups one after the
// other before a key press is seen, each of which can take a tenth of a
// millisecond on an idle processor. Watching the X connection here as well
// wakes the program's thread with the reader, so that a typed key is
// handled as soon as the reader has queued it. Nothing is read here: the
// events still come through Qt, which hands each one on to the widgets as it
// takes it from the reader, not after the whole batch.

class QObject;

namespace mv {

// After the application object: watches the X connection for the life of
// owner, and has Qt hand the window system's events on as they are read.
// Does nothing on another platform; a connection that cannot be watched
// only goes unwatched.
void WakeWithXEvents(QObject* owner);

} // namespace mv
