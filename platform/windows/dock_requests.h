#pragma once
// What other programs and the desktop's keys ask of the running dock: start or bring
// forward a button's application, open the panel, and the launcher entries applications
// publish about themselves (a count, a progress, a request for attention). The desktop
// collects the requests as they come and posts the watching window one message; its
// handler takes them all, in the order they came, behind the usual error boundary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

// One launcher entry's update as an application sent it: only the fields it named are set.
struct LauncherEntryUpdate {
  std::string Sender;       // the sender's unique name on the bus
  std::string Application;  // "application://NAME.desktop"
  std::optional<std::int64_t> Count;
  std::optional<bool> CountVisible;
  std::optional<double> Progress;
  std::optional<bool> ProgressVisible;
  std::optional<bool> Urgent;
};

struct DockRequest {
  enum class Kind {
    Activate,    // as a left click on Button
    Launch,      // a new copy of Button's command
    Show,        // the panel opens as if hovered
    EntryUpdate, // Entry
    SenderGone,  // Entry.Sender left the bus: what it set is void
  };
  Kind What = Kind::Show;
  int Button = 0;          // Activate, Launch: 0 is the top button
  std::uint32_t Time = 0;  // Activate, Launch: X server time of the key press; 0 for none
  LauncherEntryUpdate Entry;
};

// From now on `wnd` is posted `msg` whenever requests wait; at most one such message waits
// at a time. `wnd` 0 stops the reports (requests that come then are dropped).
void WatchDockRequests(HWND wnd, UINT msg);
// The requests that came since the last call, oldest first.
std::vector<DockRequest> TakeDockRequests();
// Used by the desktops: one request came.
void QueueDockRequest(DockRequest request);

// What the desktop offers other programs on behalf of the dock of `SettingsFolder`: the
// session bus service (when there is a bus) and, with `Keys`, the keys Super+1..6 and
// Super+Shift+1..6. Called again, it takes the new `Keys` (the service stays). What cannot be
// had is told once on standard error; the dock runs on without it.
void OfferDockRequests(const std::string& SettingsFolder, bool Keys);

}  // namespace platform
