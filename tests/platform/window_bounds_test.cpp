// Bounds, visibility and coordinate conversion of host windows.
#include <gtest/gtest.h>

#include "platform/windows/window_system.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using testing_support::MessageLog;

class WindowBoundsTest : public testing_support::SimulatedDesktopFixture {};

// The start is given by its four edges but the target by position and size: {10, 20, 110, 220} is
// a window of 100 by 200. The messages are listed in the order they must arrive.
struct BoundsCase {
  const char* name;
  TRect from;
  int left, top, width, height;
  std::vector<UINT> messages;
};

TEST_F(WindowBoundsTest, SetWindowBoundsSendsTheChangeBeforeReturning) {
  const std::vector<BoundsCase> cases{
      {"move and size", {10, 20, 110, 220}, 30, 40, 50, 60, {WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
      {"move only", {10, 20, 110, 220}, 11, 20, 100, 200, {WM_WINDOWPOSCHANGED, WM_MOVE}},
      {"size only", {10, 20, 110, 220}, 10, 20, 101, 200, {WM_WINDOWPOSCHANGED, WM_SIZE}},
      {"unchanged", {10, 20, 110, 220}, 10, 20, 100, 200, {}},
      {"negative position", {10, 20, 110, 220}, -300, -2, 100, 200, {WM_WINDOWPOSCHANGED, WM_MOVE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    std::vector<TWindowPos> positions;
    TRect boundsSeenInHandler;
    // Declared before the handler because the handler captures it by reference and needs the
    // handle that CreateHost returns.
    HWND wnd = 0;
    // The expected lists have no room for messages from creation, so CreateHost must not send any
    // to this handler.
    wnd = CreateHost(c.from, [&](TMessage& m) {
      log.Messages.push_back(m);
      if (m.Msg == WM_WINDOWPOSCHANGED) {
        // Copied while the handler runs, because LParam is only a pointer to the caller's record.
        positions.push_back(*reinterpret_cast<const TWindowPos*>(m.LParam));
        boundsSeenInHandler = GetWindowBounds(wnd);
      }
    });
    ASSERT_TRUE(SetWindowBounds(wnd, c.left, c.top, c.width, c.height));
    const TRect expected{c.left, c.top, c.left + c.width, c.top + c.height};
    EXPECT_EQ(log.Numbers(), c.messages);
    EXPECT_EQ(GetWindowBounds(wnd), expected);
    for (const auto& m : log.Messages) {
      if (m.Msg == WM_MOVE) {
        // Positions are read as signed 16-bit halves: -300 would come out as 65236 if read
        // unsigned. Sizes are never negative, so they use the unsigned form.
        EXPECT_EQ(LoWordSigned(m.LParam), c.left);
        EXPECT_EQ(HiWordSigned(m.LParam), c.top);
      }
      if (m.Msg == WM_SIZE) {
        EXPECT_EQ(LoWordUnsigned(m.LParam), c.width);
        EXPECT_EQ(HiWordUnsigned(m.LParam), c.height);
      }
    }
    // Empty for the unchanged case, which must not send a message.
    if (!positions.empty()) {
      EXPECT_EQ(positions[0].X, c.left);
      EXPECT_EQ(positions[0].Width, c.width);
      EXPECT_EQ(boundsSeenInHandler, expected) << "the handler must see the new bounds";
    }
    EXPECT_EQ(Pump(), 0) << "nothing may be posted for a second round";
  }
}

// The move to 7 sends WM_MOVE, whose handler moves the window to 0, and that sends a second
// WM_MOVE before the first has returned. So the positions seen are 7 and 0, and the depth reaches
// 2.
TEST_F(WindowBoundsTest, MoveInsideMoveHandlerNestsAndSettlesAtTheSnappedPosition) {
  // A handler that snaps every position left of 10 to 0, the way a magnetic edge does.
  std::vector<int> movesSeen;
  int depth = 0, maxDepth = 0;
  HWND wnd = 0;
  wnd = CreateHost({100, 100, 200, 200}, [&](TMessage& m) {
    if (m.Msg != WM_MOVE) return;
    const int x = LoWordSigned(m.LParam);
    movesSeen.push_back(x);
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Leaving out 0 lets the nested message pass without asking for another move.
    if (x > -10 && x < 10 && x != 0) {
      const TRect b = GetWindowBounds(wnd);
      SetWindowBounds(wnd, 0, b.Top, b.Width(), b.Height());
    }
    --depth;
  });
  SetWindowBounds(wnd, 7, 100, 100, 100);
  EXPECT_EQ(movesSeen, (std::vector<int>{7, 0}));
  EXPECT_EQ(maxDepth, 2);
  EXPECT_EQ(GetWindowBounds(wnd).Left, 0);
}

TEST_F(WindowBoundsTest, NegativeSizeCountsAsZeroAndUnknownWindowsAreRefused) {
  const HWND wnd = CreateHost({0, 0, 10, 10}, [](TMessage&) {});
  // The size is clamped, not refused: the call succeeds and leaves an empty rectangle with both
  // corners at 5, 5.
  EXPECT_TRUE(SetWindowBounds(wnd, 5, 5, -3, -4));
  EXPECT_EQ(GetWindowBounds(wnd), (TRect{5, 5, 5, 5}));
  DestroyWindow(wnd);
  EXPECT_FALSE(SetWindowBounds(wnd, 1, 1, 1, 1));
  EXPECT_EQ(GetWindowBounds(wnd), TRect{});
  TPoint p{3, 4};
  EXPECT_FALSE(ClientToScreen(wnd, p));
  // A failed conversion must leave the caller's point as it was.
  EXPECT_EQ(p, (TPoint{3, 4}));
  EXPECT_FALSE(ShowWindow(wnd, SW_SHOW));
}

TEST_F(WindowBoundsTest, ShowAndHideDecideWhatTakesInput) {
  const HWND wnd = CreateHost({0, 0, 10, 10}, [](TMessage&) {}, /*visible=*/false);
  EXPECT_FALSE(IsWindowVisible(wnd));
  EXPECT_EQ(desktop().WindowAt({5, 5}), 0u);
  // The result tells whether the window was visible before, not whether the call worked. It is
  // therefore false for this first show and true for the hide below.
  EXPECT_FALSE(ShowWindow(wnd, SW_RESTORE));
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(desktop().WindowAt({5, 5}), wnd);
  EXPECT_TRUE(ShowWindow(wnd, SW_HIDE));
  EXPECT_EQ(desktop().WindowAt({5, 5}), 0u);
  ShowWindow(wnd, SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(wnd));
}

// The client origin is the window's top left corner at -50, 30, so 200, 300 becomes 150, 330 and
// converts back exactly. The negative left edge checks that the offset keeps its sign.
TEST_F(WindowBoundsTest, ClientAndScreenPointsConvertBothWays) {
  const HWND wnd = CreateHost({-50, 30, 150, 230}, [](TMessage&) {});
  TPoint p{200, 300};
  ASSERT_TRUE(ClientToScreen(wnd, p));
  EXPECT_EQ(p, (TPoint{150, 330}));
  ASSERT_TRUE(ScreenToClient(wnd, p));
  EXPECT_EQ(p, (TPoint{200, 300}));
}

}  // namespace
