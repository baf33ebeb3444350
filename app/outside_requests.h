#pragma once
// The launcher's side of what other programs ask (platform/windows/dock_requests.h): the
// bus's and the keys' Activate, Launch and Show, and the launcher entries of applications,
// turned into the marks of the buttons whose commands are those entries. Requests wake the
// dock only as they come; nothing is polled.
#include <array>
#include <cstdint>
#include <string>

#include "app/button_settings.h"
#include "app/launcher_entries.h"
#include "platform/windows/messages.h"

namespace app {

class TForm1;

class TOutsideRequests {
 public:
  // Watches the requests for `Form`, whose buttons' commands are read at CommandsChanged.
  explicit TOutsideRequests(TForm1& Form);
  ~TOutsideRequests();
  TOutsideRequests(const TOutsideRequests&) = delete;
  TOutsideRequests& operator=(const TOutsideRequests&) = delete;

  // The buttons' commands may have changed: which entry each stands for is worked out
  // again, and buttons whose marks change hear of it.
  void CommandsChanged();
  const TEntryMarks& Marks(int Button) const { return FMarks[static_cast<std::size_t>(Button)]; }
  // Whether the panel is open for a Show, waiting for the mouse or the time-out.
  bool Showing() const { return FShowing; }
  // Called by the form as the mouse comes onto the dock: from then on the mouse's leaving
  // closes a panel a Show opened, as after any hover, and the time-out no longer does.
  void PointerCame();

  // How long a Show keeps the panel open when the mouse does not come.
  static constexpr unsigned kShowMs = 3000;

 private:
  void WndProc(platform::TMessage& Message);
  void Serve(const platform::DockRequest& Request);
  void Refresh();
  void EndShow();

  TForm1& FForm;
  TLauncherEntries FEntries;
  std::array<std::string, ButtonCount> FEntryNames{};
  std::array<TEntryMarks, ButtonCount> FMarks{};
  platform::HWND FWindow = 0;
  bool FShowing = false;
  bool FEntriesChanged = false;  // in the batch being served
};

}  // namespace app
