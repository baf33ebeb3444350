#pragma once
// The icon in the desktop's notification area. Mouse events at the icon arrive at the
// record's window as its callback message, WParam = the icon identifier, LParam = the mouse
// message (WM_LBUTTONDBLCLK for a double click).
#include <cstdint>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

// An icon picture: straight-alpha B,G,R,A rows without padding.
struct TIconImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
};
using HICON = const TIconImage*;  // the icon's owner keeps it alive; 0: no picture

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

struct NOTIFYICONDATAA {
  std::uint32_t cbSize = sizeof(NOTIFYICONDATAA);
  HWND hWnd = 0;
  UINT uID = 0;
  std::uint32_t uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[128] = {};
  std::uint32_t dwState = 0;
  std::uint32_t dwStateMask = 0;
  char szInfo[256] = {};
  std::uint32_t uTimeoutOrVersion = 0;
  char szInfoTitle[64] = {};
  std::uint32_t dwInfoFlags = 0;
};

// NIM_ADD, NIM_MODIFY or NIM_DELETE of the icon (hWnd, uID). Only the fields named by uFlags
// are taken (a modify keeps the others). False when the tray refuses: no notification area,
// an icon added twice, a modify or delete of an icon that is not shown, an unknown window.
bool Shell_NotifyIconA(std::uint32_t message, const NOTIFYICONDATAA* data);

}  // namespace platform
