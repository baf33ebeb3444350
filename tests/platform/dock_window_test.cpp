// The dock's strut on the monitors as the desktop reports them, and the way it meets each
// window manager.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/dock_window.h"

namespace platform {
namespace {

TMonitor Monitor(int left, int top, int width, int height, double scale = 1.0) {
  // Logical size at the given scale; the corner is the screen's.
  return TMonitor{0, TRect{left, top, left + width, top + height}, TRect{left, top, left + width, top + height}, scale};
}

struct StrutCase {
  const char* Name;
  std::vector<TMonitor> Monitors;
  TRect Window;  // logical
  int ReserveRight;
  std::optional<TStrut> Expected;
};

TEST(DockStrut, FromTheScreensLeftEdgeToTheStripOnTheOuterEdgeOnly) {
  const TRect dock{0, 214, 353, 866};
  const std::vector<StrutCase> cases = {
      {"one monitor", {Monitor(0, 0, 1920, 1080)}, dock, 19, TStrut{19, 0, 1079}},
      {"beside a 140-pixel panel", {Monitor(0, 0, 1920, 1080)}, {140, 214, 493, 866}, 19, TStrut{159, 0, 1079}},
      {"nothing kept", {Monitor(0, 0, 1920, 1080)}, dock, 0, std::nullopt},
      // 706 x 1304 device pixels at scale 2: the strip is 38 pixels wide.
      {"scale 2", {Monitor(0, 0, 1920, 1080, 2.0)}, {0, 428, 353, 1080}, 19, TStrut{38, 0, 2159}},
      {"scale 1.5, beside a panel", {Monitor(0, 0, 1280, 720, 1.5)}, {100, 34, 453, 686}, 19, TStrut{179, 0, 1079}},
      // The dock on the right monitor, whose left edge touches the left one: no strut.
      {"left edge touches a neighbour",
       {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080)}, {1920, 214, 2273, 866}, 19, std::nullopt},
      // The dock on the left monitor of two: its left edge is the screen's.
      {"left of two", {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080)}, dock, 19, TStrut{19, 0, 1079}},
      // Below-right of another monitor, touching it only at a corner: the edge is outer,
      // and the strut is measured from the screen's edge, over this monitor's rows only.
      {"corner neighbour", {Monitor(0, 0, 1920, 1080), Monitor(1920, 1080, 1280, 1024)}, {1920, 1266, 2273, 1918}, 19,
       TStrut{1939, 1080, 2103}},
      // A scale-2 monitor left of a scale-1 one: in device pixels the left one is 3840 wide
      // and touches the other at x 3840.
      {"device pixels decide touching", {Monitor(0, 0, 1920, 1080, 2.0), Monitor(3840, 0, 1920, 1080)},
       {3840, 214, 4193, 866}, 19, std::nullopt},
      {"no monitor holds it", {Monitor(0, 0, 1920, 1080)}, {-500, 214, -147, 866}, 19, std::nullopt},
  };
  for (const StrutCase& c : cases) {
    const std::optional<TStrut> got = LeftStrut(c.Monitors, c.Window, c.ReserveRight);
    ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.Name;
    if (got) {
      EXPECT_EQ(*got, *c.Expected) << c.Name << ": got " << got->Left << " rows " << got->StartY << ".." << got->EndY
                                   << ", expected " << c.Expected->Left << " rows " << c.Expected->StartY << ".."
                                   << c.Expected->EndY;
    }
  }
}

TEST(DockManagement, OnlyManagersThatTileOrFrameDocksLeaveTheDockUnmanaged) {
  const struct {
    const char* Name;
    DockManagement Expected;
  } cases[] = {
      {"", DockManagement::Managed},  // no manager: nothing to ask, nothing lost
      {"Openbox", DockManagement::Managed},
      {"Metacity (Marco)", DockManagement::Managed},
      {"KWin", DockManagement::Managed},
      {"Xfwm4", DockManagement::Managed},
      {"GNOME Shell", DockManagement::Managed},
      {"i3", DockManagement::Unmanaged},
      {"awesome", DockManagement::Unmanaged},
      {"AWESOME", DockManagement::Unmanaged},
      {"i3-gaps-like", DockManagement::Managed},  // a name is matched whole
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseDockManagement(c.Name), c.Expected) << '"' << c.Name << '"';
}

}  // namespace
}  // namespace platform
