#pragma once
// How the window's pictures reach the X server. Through shared memory, Qt
// must ask the server (a round trip) whether it has finished reading a
// region before it paints that region again, and the terminal paints the
// same few cells again and again: the cursor's blink, the echo of a typed
// character in the cell the cursor was just drawn in. So every such paint
// waited for the server before it was drawn. Sent in the requests
// themselves the pictures never wait; what the terminal paints at a time is
// a few cells, or at most a frame of the window.
// These two steps choose that for this process only.

namespace mv {

// Before the application object: asks Qt's X connection to send pictures
// in its requests, unless the user's environment already says how. True
// when it did.
bool MarkPicturesInRequests();

// After the application object (the connection has read its choice): puts
// the environment back as it was, for the programs this one starts.
void SettlePicturesInRequests(bool marked);

} // namespace mv
