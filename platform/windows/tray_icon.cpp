/*
 * Keeps a copy of each shown icon's state in the window system's table, keyed by window and
 * identifier, and passes changes to the desktop; an add or modify is stored only once the desktop
 * has accepted it.
 */
#include "platform/windows/tray_icon.h"

#include <cstring>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

void Merge(TrayIconState& state, const NOTIFYICONDATAA& data) {
  state.Window = data.hWnd;
  state.Id = data.uID;
  if (data.uFlags & NIF_MESSAGE) state.CallbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    // NIF_ICON with a null hIcon clears the picture, while leaving the flag out keeps it.
    state.IconWidth = data.hIcon ? data.hIcon->Width : 0;
    state.IconHeight = data.hIcon ? data.hIcon->Height : 0;
    state.IconPixels = data.hIcon ? data.hIcon->Pixels : std::vector<std::uint8_t>{};
  }
  // The length is bounded because a tip that fills all 128 bytes has no terminating zero.
  if (data.uFlags & NIF_TIP) state.Tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
}

}  // namespace

bool Shell_NotifyIconA(std::uint32_t message, const NOTIFYICONDATAA* data) {
  if (!data || !WindowSystem::Exists() || !IsWindow(data->hWnd)) return false;
  auto& ws = WindowSystem::Current();
  Desktop& desktop = ws.desktop();
  const auto key = std::make_pair(data->hWnd, data->uID);
  auto& shown = ws.trayIcons();
  switch (message) {
    case NIM_ADD: {
      if (shown.count(key)) return false;
      TrayIconState state;
      Merge(state, *data);
      if (!desktop.TrayAdd(state)) return false;
      shown[key] = std::move(state);
      return true;
    }
    case NIM_MODIFY: {
      const auto it = shown.find(key);
      if (it == shown.end()) return false;
      // Merged into a copy, so that a refused modify leaves the stored state as it was.
      TrayIconState state = it->second;
      Merge(state, *data);
      if (!desktop.TrayModify(state)) return false;
      it->second = std::move(state);
      return true;
    }
    case NIM_DELETE: {
      if (shown.erase(key) == 0) return false;
      return desktop.TrayDelete(data->hWnd, data->uID);
    }
    default: return false;
  }
}

}  // namespace platform
