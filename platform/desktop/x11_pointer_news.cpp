/*
 * Turns a raw xcb event into a statement about the pointer: at a point of the window, gone, or
 * nothing said. Core events are decoded in a first switch, and generic ones go on to a second
 * switch for the input extension. Separately, one process-wide slot keeps the last position along
 * with its owner; it has no lock, so its callers must share a thread.
 */
#include "platform/desktop/x11_pointer_news.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace platform::x11 {
namespace {

PointerNews At(double x, double y, int width, int height) {
  // The far edges are outside: with a width of 100, x = 99.5 is At and x = 100 is Gone.
  if (x < 0 || y < 0 || x >= width || y >= height) return {PointerNews::Kind::Gone};
  return {PointerNews::Kind::At, x, y};
}

constexpr PointerNews kGone{PointerNews::Kind::Gone};
// The same-screen bit of a core crossing event's last byte (the other is the focus).
constexpr std::uint8_t kSameScreen = 0x02;

// 16.16 fixed point keeps the fraction of a pixel: 98304 gives 1.5.
double Fixed1616(xcb_input_fp1616_t v) { return v / 65536.0; }

struct Known {
  const void* Owner = nullptr;
  TPoint Where;
};
// The owner is only compared, never dereferenced.
std::optional<Known> g_known;

}  // namespace

PointerNews ReadPointerNews(const void* xcbEvent, std::uint8_t inputOpcode, int width, int height) {
  if (!xcbEvent) return {};
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  // The mask drops the top bit, which marks events sent by another client with SendEvent.
  switch (event->response_type & 0x7F) {
    case XCB_MOTION_NOTIFY: {
      const auto* e = static_cast<const xcb_motion_notify_event_t*>(xcbEvent);
      // With the pointer on another screen the protocol reports 0, 0, which would pass for the
      // window's corner.
      return e->same_screen ? At(e->event_x, e->event_y, width, height) : kGone;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = static_cast<const xcb_button_press_event_t*>(xcbEvent);
      return e->same_screen ? At(e->event_x, e->event_y, width, height) : kGone;
    }
    case XCB_ENTER_NOTIFY: {
      const auto* e = static_cast<const xcb_enter_notify_event_t*>(xcbEvent);
      if (e->mode == XCB_NOTIFY_MODE_GRAB || !(e->same_screen_focus & kSameScreen)) return kGone;
      return At(e->event_x, e->event_y, width, height);
    }
    case XCB_LEAVE_NOTIFY: return kGone;
    case XCB_GE_GENERIC: break;
    default: return {};
  }
  const auto* generic = static_cast<const xcb_ge_generic_event_t*>(xcbEvent);
  // Event type numbers are each extension's own, so the opcode must match before event_type means
  // anything.
  if (inputOpcode == 0 || generic->extension != inputOpcode) return {};
  switch (generic->event_type) {
    case XCB_INPUT_MOTION:
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE: {
      const auto* e = static_cast<const xcb_input_motion_event_t*>(xcbEvent);
      return At(Fixed1616(e->event_x), Fixed1616(e->event_y), width, height);
    }
    case XCB_INPUT_ENTER: {
      const auto* e = static_cast<const xcb_input_enter_event_t*>(xcbEvent);
      if (e->mode == XCB_INPUT_NOTIFY_MODE_GRAB || !e->same_screen) return kGone;
      return At(Fixed1616(e->event_x), Fixed1616(e->event_y), width, height);
    }
    case XCB_INPUT_LEAVE: return kGone;
    default: return {};
  }
}

void KnownPointer::Set(const void* owner, TPoint where) { g_known = Known{owner, where}; }

bool KnownPointer::Forget(const void* owner) {
  // A late call from a former owner leaves the newer owner's position in place.
  if (!g_known || g_known->Owner != owner) return false;
  g_known.reset();
  return true;
}

bool KnownPointer::HeldBy(const void* owner) { return g_known && g_known->Owner == owner; }

std::optional<TPoint> KnownPointer::Get() {
  if (!g_known) return std::nullopt;
  return g_known->Where;
}

}  // namespace platform::x11
