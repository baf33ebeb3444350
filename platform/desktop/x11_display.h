#pragma once
// The X connection of Qt's xcb platform, shared by the code that talks to the X server
// directly; none on other platforms. Xlib's own header stays in .cpp files (its macros).
struct _XDisplay;
struct xcb_connection_t;

namespace platform::x11 {

_XDisplay* TheDisplay();
xcb_connection_t* TheConnection();

}  // namespace platform::x11
