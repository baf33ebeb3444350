#pragma once
// What the window system needs of a desktop. Two implementations stand behind it: the real
// one on Qt (xcb) and a simulated one for tests that need no display.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/messages.h"

namespace platform {

struct WindowParams {
  enum class Kind { Host, Utility };
  Kind kind = Kind::Host;
  std::string caption;
  TRect bounds;  // screen coordinates; the client area of a frameless window
  bool frameless = true;
  bool stayOnTop = true;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // --- message loop ---
  // The queue has records: arrange for WindowSystem::DispatchOne to run soon, once per record.
  virtual void WakeUp() = 0;
  // Serves the queue and native events until `done` answers true after a dispatch.
  virtual void RunLoop(const std::function<bool()>& done) = 0;
  // The standard error report: shows the message to the user and returns.
  virtual void ShowErrorReport(const std::string& caption, const std::string& text) = 0;

  // --- native side of windows made by the window system ---
  virtual void CreateNativeWindow(HWND wnd, const WindowParams& params) = 0;
  virtual void DestroyNativeWindow(HWND wnd) = 0;
  virtual void SetNativeBounds(HWND wnd, const TRect& bounds) = 0;
  virtual void SetNativeVisible(HWND wnd, bool visible) = 0;
};

}  // namespace platform
