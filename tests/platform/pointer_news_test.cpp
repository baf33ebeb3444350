// What the pointer events of one of our windows say of where the pointer is: a move inside
// tells the point, any leave (or a point outside, under a button's hold) ends what is known.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstring>
#include <vector>

#include "platform/desktop/x11_pointer_news.h"

namespace {

using platform::TPoint;
using platform::x11::KnownPointer;
using platform::x11::PointerNews;
using platform::x11::ReadPointerNews;
using Kind = PointerNews::Kind;

constexpr std::uint8_t kOpcode = 131;  // the input extension's, as a server may give it
// The window covers x from 0 up to but not including 100, and y from 0 up to 50. So the cases
// expect the point 99, 49 to be inside, while x = 100, y = 50 and y = -1 are outside.
constexpr int kWidth = 100, kHeight = 50;

// One event of 32 bytes and more, as the connection hands it out (input events are longer).
struct Event {
  // Zero filled, so a field that a builder leaves unset reads as 0. The length must stay at least
  // that of the largest event struct written through As.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(128, 0);
  template <class T>
  T& As() {
    // Views the buffer in place with no size check, so a T larger than the buffer would write past
    // its end.
    return *reinterpret_cast<T*>(bytes.data());
  }
};

Event Core(std::uint8_t type, int x, int y, std::uint8_t mode = XCB_NOTIFY_MODE_NORMAL, bool sameScreen = true) {
  Event e;
  // Enter and leave share a layout that differs from motion in its last bytes: mode sits at byte
  // 30, where motion keeps same_screen. Presses and releases have the motion layout, so the other
  // branch serves them too, and mode is ignored there.
  if (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY) {
    auto& c = e.As<xcb_enter_notify_event_t>();
    c.response_type = type;
    c.event_x = static_cast<std::int16_t>(x);
    c.event_y = static_cast<std::int16_t>(y);
    c.mode = mode;
    // Bit 0x02 is the same-screen flag and bit 0x01 the focus flag, so the false case still leaves
    // a nonzero byte.
    c.same_screen_focus = sameScreen ? 0x02 : 0x01;
  } else {
    auto& m = e.As<xcb_motion_notify_event_t>();
    m.response_type = type;
    m.event_x = static_cast<std::int16_t>(x);
    m.event_y = static_cast<std::int16_t>(y);
    m.same_screen = sameScreen ? 1 : 0;
  }
  return e;
}

Event Input(std::uint16_t type, double x, double y, std::uint8_t mode = XCB_INPUT_NOTIFY_MODE_NORMAL,
            std::uint8_t opcode = kOpcode) {
  Event e;
  auto& g = e.As<xcb_ge_generic_event_t>();
  // All generic extension events carry this one response type; only the extension opcode and
  // event_type together tell them apart.
  g.response_type = XCB_GE_GENERIC;
  g.extension = opcode;
  g.event_type = type;
  // Input coordinates are 16.16 fixed point: 12.5 becomes 819200. Halves and quarters convert
  // exactly, which lets the test compare the doubles without a tolerance.
  const auto fixed = [](double v) { return static_cast<xcb_input_fp1616_t>(v * 65536.0); };
  if (type == XCB_INPUT_ENTER || type == XCB_INPUT_LEAVE) {
    auto& c = e.As<xcb_input_enter_event_t>();
    c.event_x = fixed(x);
    c.event_y = fixed(y);
    c.mode = mode;
    // Must be set because the buffer starts at zero, which would mean another screen. The input
    // motion struct has no such field.
    c.same_screen = 1;
  } else {
    auto& m = e.As<xcb_input_motion_event_t>();
    m.event_x = fixed(x);
    m.event_y = fixed(y);
  }
  return e;
}

struct Case {
  const char* what;
  Event event;
  Kind expected;
  // Left at 0 for Gone and None cases, whose coordinates are never compared.
  double x = 0, y = 0;
};

TEST(PointerNews, EachEventTellsWhereThePointerIsOrThatItIsNoLongerKnown) {
  const std::vector<Case> cases = {
      {"core motion inside", Core(XCB_MOTION_NOTIFY, 10, 20), Kind::At, 10, 20},
      {"core press inside", Core(XCB_BUTTON_PRESS, 0, 0), Kind::At, 0, 0},
      {"core release inside", Core(XCB_BUTTON_RELEASE, 99, 49), Kind::At, 99, 49},
      {"core motion right of the window, under a button's hold", Core(XCB_MOTION_NOTIFY, 100, 20), Kind::Gone},
      {"core motion above the window", Core(XCB_MOTION_NOTIFY, 5, -1), Kind::Gone},
      {"core motion on another screen", Core(XCB_MOTION_NOTIFY, 5, 5, 0, false), Kind::Gone},
      {"core enter", Core(XCB_ENTER_NOTIFY, 3, 4), Kind::At, 3, 4},
      {"core enter after a grab ended", Core(XCB_ENTER_NOTIFY, 3, 4, XCB_NOTIFY_MODE_UNGRAB), Kind::At, 3, 4},
      {"core enter of a grab", Core(XCB_ENTER_NOTIFY, 3, 4, XCB_NOTIFY_MODE_GRAB), Kind::Gone},
      {"core leave", Core(XCB_LEAVE_NOTIFY, 3, 4), Kind::Gone},
      {"core leave of a grab (a menu opened)", Core(XCB_LEAVE_NOTIFY, 3, 4, XCB_NOTIFY_MODE_GRAB), Kind::Gone},
      {"input motion between pixels", Input(XCB_INPUT_MOTION, 12.5, 7.25), Kind::At, 12.5, 7.25},
      {"input press", Input(XCB_INPUT_BUTTON_PRESS, 1, 2), Kind::At, 1, 2},
      {"input release below the window", Input(XCB_INPUT_BUTTON_RELEASE, 1, 50), Kind::Gone},
      {"input enter", Input(XCB_INPUT_ENTER, 6, 6), Kind::At, 6, 6},
      {"input enter of a grab", Input(XCB_INPUT_ENTER, 6, 6, XCB_INPUT_NOTIFY_MODE_GRAB), Kind::Gone},
      {"input leave", Input(XCB_INPUT_LEAVE, 6, 6), Kind::Gone},
      {"input leave after a grab ended", Input(XCB_INPUT_LEAVE, 6, 6, XCB_INPUT_NOTIFY_MODE_UNGRAB), Kind::Gone},
      {"another extension's event", Input(XCB_INPUT_MOTION, 6, 6, 0, kOpcode + 1), Kind::None},
      {"an event of no pointer", Core(XCB_EXPOSE, 1, 1), Kind::None},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    const PointerNews news = ReadPointerNews(c.event.bytes.data(), kOpcode, kWidth, kHeight);
    EXPECT_EQ(news.What, c.expected);
    // Only At promises a point, so X and Y are left unchecked for the other kinds.
    if (c.expected == Kind::At) {
      EXPECT_DOUBLE_EQ(news.X, c.x);
      EXPECT_DOUBLE_EQ(news.Y, c.y);
    }
  }
  // Without the extension on the server, its events tell nothing.
  EXPECT_EQ(ReadPointerNews(Input(XCB_INPUT_LEAVE, 6, 6).bytes.data(), 0, kWidth, kHeight).What, Kind::None);
  // A null event is a valid argument and yields None.
  EXPECT_EQ(ReadPointerNews(nullptr, kOpcode, kWidth, kHeight).What, Kind::None);
}

TEST(PointerNews, OnlyTheWindowThatToldThePositionTakesItBack) {
  // Only the two distinct addresses matter here, as the identities of two windows.
  int first = 0, second = 0;
  KnownPointer::Set(&first, TPoint{5, 6});
  KnownPointer::Forget(&second);
  // ASSERT rather than EXPECT, since the next line dereferences the optional.
  ASSERT_TRUE(KnownPointer::Get().has_value());
  EXPECT_EQ(*KnownPointer::Get(), (TPoint{5, 6}));
  KnownPointer::Set(&second, TPoint{7, 8});
  // The first window's leave may arrive after the second has already told its position, and must
  // not erase the newer point.
  KnownPointer::Forget(&first);
  ASSERT_TRUE(KnownPointer::Get().has_value());
  EXPECT_EQ(*KnownPointer::Get(), (TPoint{7, 8}));
  // Also leaves the shared position empty for whichever test runs next.
  KnownPointer::Forget(&second);
  EXPECT_FALSE(KnownPointer::Get().has_value());
}

}  // namespace
