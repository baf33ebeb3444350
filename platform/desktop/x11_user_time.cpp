#include "platform/desktop/x11_user_time.h"
#include "platform/desktop/x11_display.h"

#include <QGuiApplication>
#include <cstdlib>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform::x11 {
namespace {
std::uint32_t g_userTime = 0;
}

void NoteUserTime(std::uint32_t time) {
  // Server times wrap after 49 days: the newer of two is the one less than half a cycle on.
  if (time != 0 && (g_userTime == 0 || static_cast<std::int32_t>(time - g_userTime) > 0)) g_userTime = time;
}

std::uint32_t LastUserTime() { return g_userTime != 0 ? g_userTime : ServerTime(); }

std::uint32_t ServerTime() {
  Display* dpy = TheDisplay();
  if (!dpy) return 0;
  // A connection of its own, so that the event it waits for is taken from no one's queue.
  xcb_connection_t* c = xcb_connect(XDisplayString(dpy), nullptr);
  std::uint32_t time = 0;
  if (c && !xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
      const bool property = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
      if (property) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
      std::free(e);
      if (property) break;
    }
  }
  if (c) xcb_disconnect(c);
  return time;
}

}  // namespace platform::x11
