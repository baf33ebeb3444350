// Mouse input on the simulated desktop: converted at once into queue records with client
// coordinates and key flags, served in order with posted messages; alpha-0 pixels of a
// layered window let input through to what lies below.
#include <gtest/gtest.h>

#include "platform/windows/layered_window.h"
#include "platform/windows/window_system.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using testing_support::MessageLog;

// Adds a window that takes input on only half of its surface, for the tests of what happens to
// input on see-through pixels.
class DesktopMouseTest : public testing_support::SimulatedDesktopFixture {
 protected:
  // A layered window at (100, 50) showing a 4 x 2 picture: the left half opaque, the right
  // half alpha 0.
  HWND CreateHalfTransparent(MessageLog& log) {
    const HWND wnd = CreateHost({100, 50, 104, 52}, log.Handler());
    SetWindowLongA(wnd, GWL_EXSTYLE, GetWindowLongA(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    // Four bytes a pixel, all zero at first, so the pixels the loops do not reach keep alpha 0.
    // The loops fill x 0 and 1 in both rows, which are the screen columns 100 and 101.
    std::vector<std::uint8_t> px(4 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 4; ++c) px[(y * 4 + x) * 4 + c] = 255;
    EXPECT_TRUE(UpdateLayeredWindow(wnd, px.data(), 4, 2, 16, 255));
    // Creating and styling the window may already have logged messages; they are dropped so that
    // the tests see only what their own input causes.
    log.Clear();
    return wnd;
  }
};

// One injected input and the message it must become. The modifiers are the keys passed in with the
// event, while keys is the full set of flags expected in WParam, with the held buttons included.
struct InputCase {
  MouseAction action;
  MouseButton button;
  WPARAM modifiers;
  UINT msg;
  WPARAM keys;
};

// The rows form one sequence and their order matters, since a pressed button stays in the flags
// until its release. After the left press with Shift, the next move still reports MK_LBUTTON but
// no MK_SHIFT, because modifiers count only for the event they come with. A double click holds its
// button like a press does.
TEST_F(DesktopMouseTest, InputBecomesRecordsWithClientPointAndFlags) {
  MessageLog log;
  const HWND wnd = CreateHost({300, 200, 700, 600}, log.Handler());
  // Flags are those held after the event, as the original input model reports them.
  const std::vector<InputCase> cases{
      {MouseAction::Move, MouseButton::None, 0, WM_MOUSEMOVE, 0},
      {MouseAction::Press, MouseButton::Left, MK_SHIFT, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
      {MouseAction::Move, MouseButton::None, 0, WM_MOUSEMOVE, MK_LBUTTON},
      {MouseAction::Press, MouseButton::Right, MK_CONTROL, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_CONTROL},
      {MouseAction::Release, MouseButton::Left, 0, WM_LBUTTONUP, MK_RBUTTON},
      {MouseAction::Release, MouseButton::Right, 0, WM_RBUTTONUP, 0},
      {MouseAction::DoubleClick, MouseButton::Left, 0, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {MouseAction::Release, MouseButton::Left, 0, WM_LBUTTONUP, 0},
      {MouseAction::Press, MouseButton::Middle, 0, WM_MBUTTONDOWN, MK_MBUTTON},
      {MouseAction::DoubleClick, MouseButton::Right, 0, WM_RBUTTONDBLCLK, MK_MBUTTON | MK_RBUTTON},
      {MouseAction::DoubleClick, MouseButton::Middle, 0, WM_MBUTTONDBLCLK, MK_MBUTTON | MK_RBUTTON},
      {MouseAction::Release, MouseButton::Middle, 0, WM_MBUTTONUP, MK_RBUTTON},
  };
  int i = 0;
  for (const auto& c : cases) {
    // A different point for each input: with the window's corner at (300, 200), row k must arrive
    // as client point (17k, 3k). The last row, k = 11, gives (187, 33), still inside the window.
    const TPoint screen{300 + 17 * i, 200 + 3 * i};
    EXPECT_EQ(desktop().InjectMouse(c.action, c.button, screen, c.modifiers), wnd);
    EXPECT_EQ(log.Messages.size(), static_cast<std::size_t>(i)) << "input is queued, not delivered at once";
    // Delivering each input before the next one also keeps a later move from replacing an earlier
    // one that is still waiting.
    Pump();
    ++i;
  }
  ASSERT_EQ(log.Messages.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(log.Messages[k].Msg, cases[k].msg);
    EXPECT_EQ(log.Messages[k].WParam, cases[k].keys);
    EXPECT_EQ(LoWordUnsigned(log.Messages[k].LParam), static_cast<int>(17 * k));
    EXPECT_EQ(HiWordUnsigned(log.Messages[k].LParam), static_cast<int>(3 * k));
  }
}

// Nothing is pumped until all four are queued, so the log shows whether input and posted messages
// keep the order in which they were made.
TEST_F(DesktopMouseTest, InputAndPostedMessagesShareOneOrder) {
  MessageLog log;
  const HWND wnd = CreateHost({0, 0, 100, 100}, log.Handler());
  PostMessage(wnd, WM_USER, 0, 0);
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {5, 5});
  PostMessage(wnd, WM_USER + 1, 0, 0);
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {6, 6});
  Pump();
  EXPECT_EQ(log.Numbers(), (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_USER + 1, WM_LBUTTONDOWN}));
}

// Of the moves over the first window, (1, 1), (3, 3) and (4, 4) are each dropped when a later one
// arrives, and only (6, 6) is delivered, at the end of the queue. A replaced move does not pass
// its place on to the new one, which is why the press comes first in the log.
TEST_F(DesktopMouseTest, WaitingMovesAreCoalescedBehindTheInputBeforeThem) {
  MessageLog log, other;
  const HWND wnd = CreateHost({0, 0, 100, 100}, log.Handler());
  const HWND second = CreateHost({200, 0, 300, 100}, other.Handler());
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {1, 1});
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {2, 2});
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {3, 3});
  // Over the second window, whose left edge is at 200, so the client point is (10, 10). Moves are
  // replaced per window: the later ones over the first window must leave this one alone.
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {210, 10});
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {4, 4});
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_MOUSEMOVE, 0, MakeLParam(77, 77));  // posted, not input: kept as it is
  desktop().InjectMouse(MouseAction::Release, MouseButton::Left, {5, 5});
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {6, 6});
  Pump();
  // One waiting move per window, holding the latest position; the press and the release
  // stay where they happened relative to it.
  ASSERT_EQ(log.Numbers(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_USER, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEMOVE}));
  EXPECT_EQ(log.Messages[0].LParam, MakeLParam(2, 2));
  EXPECT_EQ(log.Messages[2].LParam, MakeLParam(77, 77));
  EXPECT_EQ(log.Messages[3].LParam, MakeLParam(5, 5));
  EXPECT_EQ(log.Messages[4].LParam, MakeLParam(6, 6));
  ASSERT_EQ(other.Numbers(), std::vector<UINT>{WM_MOUSEMOVE});
  EXPECT_EQ(other.Messages[0].LParam, MakeLParam(10, 10));
  (void)second;
}

// The layered window is created last and lies on top. Screen (101, 51) is its pixel (1, 1), which
// is opaque; (102, 51) is pixel (2, 1) with alpha 0, so that press goes to the window below.
TEST_F(DesktopMouseTest, AlphaZeroPixelsLetInputThroughToTheWindowBelow) {
  MessageLog below, top;
  const HWND lower = CreateHost({0, 0, 500, 500}, below.Handler());
  const HWND layered = CreateHalfTransparent(top);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {101, 51}), layered);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {102, 51}), lower);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Move, MouseButton::None, {103, 50}), lower);
  Pump();
  ASSERT_EQ(top.Numbers(), std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_EQ(top.Messages[0].LParam, MakeLParam(1, 1));
  ASSERT_EQ(below.Numbers(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE}));
  // The lower window starts at the screen's origin, so its client point equals the screen point.
  EXPECT_EQ(below.Messages[0].LParam, MakeLParam(102, 51));
}

// Covers both ways of missing: (103, 51) lies within the window's rectangle but on an alpha 0
// pixel, and (900, 900) is outside of it. InjectMouse returns 0 for both.
TEST_F(DesktopMouseTest, MovesOffAWindowProduceNoMessage) {
  MessageLog log;
  const HWND wnd = CreateHalfTransparent(log);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Move, MouseButton::None, {100, 50}), wnd);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Move, MouseButton::None, {103, 51}), 0u);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Move, MouseButton::None, {900, 900}), 0u);
  Pump();
  EXPECT_EQ(log.Numbers(), std::vector<UINT>{WM_MOUSEMOVE});
  // The cursor follows every injected move, even one that no window receives.
  ASSERT_TRUE(desktop().CursorPos().has_value());
  EXPECT_EQ(*desktop().CursorPos(), (TPoint{900, 900}));
}

// The same window is tried twice, first hidden and then shown but layered with no picture set;
// neither press may leave a message behind.
TEST_F(DesktopMouseTest, HiddenWindowsAndLayeredWindowsWithoutPictureTakeNoInput) {
  MessageLog log;
  const HWND hidden = CreateHost({0, 0, 100, 100}, log.Handler(), /*visible=*/false);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {5, 5}), 0u);
  // Once the window is visible, the refusal that follows can only come from the layered style.
  ShowWindow(hidden, SW_SHOW);
  SetWindowLongA(hidden, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {5, 5}), 0u);
  Pump();
  EXPECT_TRUE(log.Messages.empty());
}

}  // namespace
