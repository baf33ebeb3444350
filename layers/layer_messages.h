#pragma once
// The framework's own messages, posted to the host window of a layer form or to its
// utility window.
#include "platform/windows/messages.h"

namespace layers {

inline constexpr platform::UINT LM_REDRAW = platform::WM_USER + 1001;        // host: compose a frame
inline constexpr platform::UINT LM_REPOSITION = platform::WM_USER + 1002;    // host: place the window
inline constexpr platform::UINT LM_TRAYICON = platform::WM_USER + 1005;      // utility: tray mouse event
inline constexpr platform::UINT LM_EFFECTSTEP = platform::WM_USER + 1006;    // host: one scheduler pass
inline constexpr platform::UINT LM_EFFECTBEGIN = platform::WM_USER + 1007;   // host: a control's run began
inline constexpr platform::UINT LM_EFFECTEND = platform::WM_USER + 1008;     // host: a control's run ended
inline constexpr platform::UINT LM_HOVERCHECK = platform::WM_USER + 1016;    // utility: look under the cursor

// The hover timer's identifier on the utility window, and its interval.
inline constexpr std::uintptr_t HoverTimerId = LM_HOVERCHECK;
inline constexpr unsigned HoverTimerInterval = 100;

}  // namespace layers
