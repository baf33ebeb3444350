/*
 * Passes requests from outside the dock on to the form. A message to a utility window makes
 * WndProc take the waiting batch, and Serve handles each request in turn. Entry updates only
 * change FEntries; Refresh then compares each button's marks with FMarks and tells the form what
 * differs. FShowing is true while a timed show of the panel runs, which either EndShow or
 * PointerCame ends.
 */
#include "app/outside_requests.h"

#include "app/unit1.h"
#include "platform/windows/dock_requests.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"

namespace app {
namespace {

constexpr platform::UINT kRequestsWaiting = platform::WM_USER + 1;
constexpr std::uintptr_t kShowTimer = 1;

}  // namespace

TOutsideRequests::TOutsideRequests(TForm1& Form) : FForm(Form) {
  platform::WindowParams params;
  params.kind = platform::WindowParams::Kind::Utility;
  FWindow = platform::CreateWindowHandle(params, [this](platform::TMessage& m) { WndProc(m); });
  platform::WatchDockRequests(FWindow, kRequestsWaiting);
  // Reads the form's FButtons already here, so they must exist before this object is made.
  CommandsChanged();
}

TOutsideRequests::~TOutsideRequests() {
  if (!platform::WindowSystem::Exists()) return;
  // The watch leaves FWindow before the window is destroyed.
  platform::WatchDockRequests(0, 0);
  if (FShowing) platform::KillTimer(FWindow, kShowTimer);
  platform::DestroyWindow(FWindow);
}

void TOutsideRequests::WndProc(platform::TMessage& Message) {
  if (Message.Msg != kRequestsWaiting) return;
  // Taken whole: a request served here (a start, a picture drawn) may let new ones in. The
  // entries' updates of one batch are drawn once, at its end: a burst of progress costs
  // one picture per button.
  FEntriesChanged = false;
  for (const platform::DockRequest& r : platform::TakeDockRequests()) Serve(r);
  if (FEntriesChanged) Refresh();
}

void TOutsideRequests::Serve(const platform::DockRequest& Request) {
  using Kind = platform::DockRequest::Kind;
  switch (Request.What) {
    case Kind::Activate:
      if (Request.Button >= 0 && Request.Button < ButtonCount) FForm.ActivateButton(Request.Button, Request.Time);
      break;
    case Kind::Launch:
      if (Request.Button >= 0 && Request.Button < ButtonCount) FForm.LaunchButton(Request.Button, Request.Time);
      break;
    case Kind::Show:
      // A second Show during a running one is dropped and doesn't extend its time.
      if (FShowing || !FForm.ShowPanel()) break;
      FShowing = platform::SetTimer(FWindow, kShowTimer, kShowMs,
                                    [this](platform::HWND, platform::UINT, std::uintptr_t, std::uint32_t) { EndShow(); }) != 0;
      // Without a timer nothing would call EndShow, so the panel is given back at once.
      if (!FShowing) FForm.EndShowPanel();
      break;
    // `|=` always evaluates its right side, so Apply runs even when the flag is already set.
    case Kind::EntryUpdate: FEntriesChanged |= !FEntries.Apply(Request.Entry).empty(); break;
    case Kind::SenderGone: FEntriesChanged |= !FEntries.Forget(Request.Entry.Sender).empty(); break;
  }
}

void TOutsideRequests::CommandsChanged() {
  for (int i = 0; i < ButtonCount; ++i)
    FEntryNames[static_cast<std::size_t>(i)] = EntryNameOfCommand(FForm.FButtons[static_cast<std::size_t>(i)].Command.str());
  Refresh();
}

// Only buttons whose marks changed are drawn again: a progress that repeats itself costs
// nothing.
void TOutsideRequests::Refresh() {
  for (int i = 0; i < ButtonCount; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const TEntryMarks now = FEntries.Marks(FEntryNames[k]);
    if (now == FMarks[k]) continue;
    const TEntryMarks before = FMarks[k];
    // Stored before the form is told, so a Refresh entered from these calls finds this button up
    // to date.
    FMarks[k] = now;
    if (now.Count != before.Count || now.Progress != before.Progress) FForm.EntryMarksChanged(i);
    if (now.Urgent != before.Urgent) FForm.ButtonAttentionChanged(i, now.Urgent);
  }
}

// Ends the timed show without EndShowPanel: from here on the timer no longer takes the panel away.
void TOutsideRequests::PointerCame() {
  if (!FShowing) return;
  platform::KillTimer(FWindow, kShowTimer);
  FShowing = false;
}

// The timer is killed at its first tick, so it fires once. FShowing is cleared before
// EndShowPanel, so a PointerCame during that call does nothing.
void TOutsideRequests::EndShow() {
  if (!FShowing) return;
  platform::KillTimer(FWindow, kShowTimer);
  FShowing = false;
  FForm.EndShowPanel();
}

}  // namespace app
