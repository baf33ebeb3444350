#pragma once
// Sending what Xlib holds for the server, for code that talks to it many times a second.
struct _XDisplay;

namespace platform::x11 {

// XFlush, and every few hundred calls a round trip. On a connection whose events the
// toolkit reads, Xlib keeps a record of every request it sends and lets the records go
// only when it next waits for a reply: without one, a frame's puts and shapes would add to
// them for as long as the program runs.
void FlushRequests(_XDisplay* dpy);

}  // namespace platform::x11
