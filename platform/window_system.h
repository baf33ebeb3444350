#pragma once
// The process-wide window system: one desktop, one message queue, the table of windows.
// The free functions below are the operations the rest of the program calls.
#include <exception>
#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/message_queue.h"
#include "platform/window_procedures.h"

namespace platform {

class WindowSystem {
 public:
  explicit WindowSystem(std::unique_ptr<Desktop> desktop);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // The one installed instance; throws when there is none.
  static WindowSystem& Current();
  static bool Exists();

  Desktop& desktop() { return *desktop_; }
  MessageQueue& queue() { return queue_; }
  WindowProcedures& procs() { return procs_; }

  // Serves the oldest record through its window's current handler. False when the queue
  // was empty. An error thrown by the handler goes to OnException (the application's error
  // report) and dispatching goes on.
  bool DispatchOne();
  std::function<void(const std::exception&)> OnException;

 private:
  std::unique_ptr<Desktop> desktop_;
  MessageQueue queue_;
  WindowProcedures procs_;
};

HWND CreateWindowHandle(const WindowParams& params, TWndMethod proc);
// Sends WM_DESTROY and WM_NCDESTROY through the current handler, drops the window's queued
// messages and removes it. Unknown handles are ignored.
void DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);
// False (and nothing queued) when the window does not exist.
bool PostMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Takes the oldest waiting message of `wnd` in [first, last] out of the queue.
bool PeekMessage(TMessage& out, HWND wnd, UINT first, UINT last);
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
TWndMethod GetWindowProc(HWND wnd);
void SetWindowProc(HWND wnd, TWndMethod proc);

}  // namespace platform
