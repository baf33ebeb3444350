#pragma once
// The part of the right-click menu that belongs to a button: its application's windows,
// the desktop entry's actions, "New Window" and "Close All", above the dock's own entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/desktop_entry.h"
#include "platform/windows/managed_windows.h"

namespace app {

struct TButtonMenuEntry {
  enum class Kind { Window, Action, NewWindow, CloseAll, Separator };
  Kind What = Kind::Separator;
  std::string Caption;        // as the menu shows it ('&' doubled where it is text)
  std::uint64_t Window = 0;   // Window
  std::size_t Action = 0;     // Action: its index in the actions given
  friend bool operator==(const TButtonMenuEntry&, const TButtonMenuEntry&) = default;
};

// In this order: one entry per window (in the order given), the actions, "New Window" unless
// an action has the id "new-window", "Close All" when there are windows, and a separator
// that parts them from the dock's own entries.
std::vector<TButtonMenuEntry> ButtonMenuEntries(const std::vector<platform::TManagedWindow>& Windows,
                                                const std::vector<platform::DesktopAction>& Actions);

// How a window stands in the menu: its title (its class when it has none) cut to
// kTitleChars characters, in brackets while it is minimised.
std::string WindowCaption(const platform::TManagedWindow& Window);
constexpr std::size_t kTitleChars = 48;

// The text as a menu caption shows it: each '&' doubled, since a single one marks the key
// letter.
std::string MenuText(const std::string& Text);

}  // namespace app
