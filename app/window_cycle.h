#pragma once
// What a click or a turn of the wheel on a button does with the windows of its application:
// bring the right one forward, go on to the next, minimise, or start the command. A click
// series (repeated clicks while the application stays active) visits the windows in the
// order they were stacked at its first click, since each activation raises a window and
// the stacking alone would swap the top two for ever.
#include <cstdint>
#include <vector>

#include "platform/windows/managed_windows.h"

namespace app {

struct TWindowAction {
  enum class Kind { Nothing, Start, Activate, Minimize };
  Kind What = Kind::Nothing;
  std::uint64_t Window = 0;  // Activate, Minimize
  friend bool operator==(const TWindowAction&, const TWindowAction&) = default;
};

class TWindowCycle {
 public:
  // A left click. `Windows` are the button's, in any order; `Active` the active window of
  // the desktop as it was before the press (0: none). In order:
  // - no window: start the command;
  // - a window that demands attention (the topmost such, unless it is the active one):
  //   activate it;
  // - none of them active: activate the topmost;
  // - the active one alone on the current workspace: minimise it;
  // - else activate the one after the last activated in the series' order.
  TWindowAction Click(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active);
  // A turn of the wheel: `Forward` the next window of the series, else the previous; with
  // none of them active the topmost (forward) or the lowest. Nothing without windows, or
  // when the active window is the only one.
  TWindowAction Step(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active, bool Forward);

 private:
  // Continues the series when its last window is still the active one, else begins one
  // from the stacking (top first). Windows gone are dropped, new ones go to the end.
  void Follow(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active);
  std::uint64_t Neighbour(std::uint64_t From, bool Forward) const;

  std::vector<std::uint64_t> FOrder;
  std::uint64_t FLast = 0;
};

// The windows top first: by their place in the stacking, those it leaves out last, in the
// window manager's order.
std::vector<platform::TManagedWindow> TopFirst(std::vector<platform::TManagedWindow> Windows);

}  // namespace app
