/*
 * Chooses which of a button's windows comes next and returns the choice as an action for the
 * caller to carry out. When Click or Step moves through a series, Follow first brings the
 * remembered order in line with the caller's windows, then Neighbour reads it. FLast keeps the id
 * last handed out, and the series goes on only if the next call reports that id as active.
 */
#include "app/window_cycle.h"

#include <algorithm>

namespace app {

std::vector<platform::TManagedWindow> TopFirst(std::vector<platform::TManagedWindow> Windows) {
  std::stable_sort(Windows.begin(), Windows.end(),
                   [](const platform::TManagedWindow& a, const platform::TManagedWindow& b) { return a.Stacking > b.Stacking; });
  return Windows;
}

void TWindowCycle::Follow(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active) {
  const auto listed = [&Windows](std::uint64_t id) {
    return std::any_of(Windows.begin(), Windows.end(), [id](const platform::TManagedWindow& w) { return w.Id == id; });
  };
  // Click may set FLast yet leave FOrder empty; the search then fails and the next call takes a
  // fresh order.
  const bool going = FLast != 0 && FLast == Active && std::find(FOrder.begin(), FOrder.end(), FLast) != FOrder.end();
  if (!going) {
    FOrder.clear();
    for (const platform::TManagedWindow& w : TopFirst(Windows)) FOrder.push_back(w.Id);
  } else {
    // Remaining ids keep their places. With order 3, 2, 1 and window 2 just raised, the next is 1;
    // sorting again would give 2, 3, 1 and lead back to 3.
    std::erase_if(FOrder, [&listed](std::uint64_t id) { return !listed(id); });
    for (const platform::TManagedWindow& w : TopFirst(Windows))
      if (std::find(FOrder.begin(), FOrder.end(), w.Id) == FOrder.end()) FOrder.push_back(w.Id);
  }
  FLast = Active;
}

std::uint64_t TWindowCycle::Neighbour(std::uint64_t From, bool Forward) const {
  const auto at = std::find(FOrder.begin(), FOrder.end(), From);
  if (FOrder.empty()) return 0;
  if (at == FOrder.end()) return Forward ? FOrder.front() : FOrder.back();
  const std::size_t i = static_cast<std::size_t>(at - FOrder.begin());
  const std::size_t n = FOrder.size();
  // Adding n before subtracting keeps the unsigned index from wrapping: n = 3, i = 0 backward
  // gives 2.
  return FOrder[Forward ? (i + 1) % n : (i + n - 1) % n];
}

TWindowAction TWindowCycle::Click(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active) {
  using Kind = TWindowAction::Kind;
  if (Windows.empty()) {
    FOrder.clear();
    FLast = 0;
    return {Kind::Start, 0};
  }
  const std::vector<platform::TManagedWindow> top = TopFirst(Windows);
  for (const platform::TManagedWindow& w : top)
    if (w.Attention && w.Id != Active) {
      FOrder.clear();
      FLast = w.Id;
      return {Kind::Activate, w.Id};
    }
  const bool mineActive =
      Active != 0 && std::any_of(top.begin(), top.end(), [Active](const platform::TManagedWindow& w) { return w.Id == Active; });
  if (!mineActive) {
    FOrder.clear();
    FLast = top.front().Id;
    return {Kind::Activate, top.front().Id};
  }
  // This count only decides between minimising and cycling; the order also holds windows of other
  // workspaces.
  const auto here = std::count_if(top.begin(), top.end(), [](const platform::TManagedWindow& w) { return w.OnCurrentWorkspace; });
  if (here <= 1) {
    FOrder.clear();
    FLast = 0;
    return {Kind::Minimize, Active};
  }
  Follow(Windows, Active);
  FLast = Neighbour(Active, true);
  return {Kind::Activate, FLast};
}

TWindowAction TWindowCycle::Step(const std::vector<platform::TManagedWindow>& Windows, std::uint64_t Active, bool Forward) {
  using Kind = TWindowAction::Kind;
  if (Windows.empty()) return {};
  Follow(Windows, Active);
  const std::uint64_t next = Neighbour(Active, Forward);
  if (next == 0 || next == Active) return {};
  // Overwrites the Active that Follow stored, so the series continues once this window is active.
  FLast = next;
  return {Kind::Activate, next};
}

}  // namespace app
