#pragma once
// The X server time of the user's latest action on the dock's windows: what a window
// manager compares with its windows' own times to decide whether a program the action
// started may take the focus. Without an X display every time is 0.
#include <cstdint>

namespace platform::x11 {

// A mouse button or key went down or up on one of our windows at server time `time`.
void NoteUserTime(std::uint32_t time);
// The latest time noted; the server's time now when none was.
std::uint32_t LastUserTime();
// The server's time now, asked through a property change on a window of a connection of
// its own (one round trip); 0 without a display.
std::uint32_t ServerTime();

}  // namespace platform::x11
