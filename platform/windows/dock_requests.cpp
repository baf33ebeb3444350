#include "platform/windows/dock_requests.h"

#include <utility>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

struct Watch {
  HWND Window = 0;
  UINT Message = 0;
  std::vector<DockRequest> Waiting;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

}  // namespace

void WatchDockRequests(HWND wnd, UINT msg) {
  Watch& w = TheWatch();
  w.Window = wnd;
  w.Message = msg;
  if (!wnd) w.Waiting.clear();
}

std::vector<DockRequest> TakeDockRequests() { return std::exchange(TheWatch().Waiting, {}); }

void QueueDockRequest(DockRequest request) {
  Watch& w = TheWatch();
  if (!w.Window || !WindowSystem::Exists()) return;
  const bool post = w.Waiting.empty();
  w.Waiting.push_back(std::move(request));
  // The message that waits stands for every request behind it.
  if (post) PostMessage(w.Window, w.Message, 0, 0);
}

void OfferDockRequests(const std::string& SettingsFolder, bool Keys) {
  if (WindowSystem::Exists()) WindowSystem::Current().desktop().OfferDockRequests(SettingsFolder, Keys);
}

}  // namespace platform
