#pragma once
// The table of live windows and their current message handlers. A handle is never reused,
// so a message posted to a destroyed window can never reach a newer one.
#include <functional>
#include <unordered_map>

#include "platform/windows/messages.h"

namespace platform {

using TWndMethod = std::function<void(TMessage&)>;

class WindowProcedures {
 public:
  HWND Add(TWndMethod proc);
  void Remove(HWND wnd);
  bool Contains(HWND wnd) const { return procs_.count(wnd) != 0; }
  TWndMethod Get(HWND wnd) const;
  // Replaces the handler; false when the window does not exist.
  bool Set(HWND wnd, TWndMethod proc);
  // Calls the current handler at once. The handler is copied first: it may replace itself
  // or destroy its window while it runs.
  LRESULT Send(HWND wnd, TMessage& msg) const;
  LRESULT Send(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;

 private:
  std::unordered_map<HWND, TWndMethod> procs_;
  HWND next_ = 0x100;
};

}  // namespace platform
