#pragma once
// Our one queue of posted messages and converted input, served strictly in posting order
// (the loop contract is written down in window_system.h).
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "platform/windows/messages.h"

namespace platform {

struct QueuedMessage {
  HWND Window = 0;
  TMessage Message;
  bool CoalescedMove = false;  // mouse-move input, replaced by a newer one while it waits
};

class MessageQueue {
 public:
  void Post(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  // Mouse-move input: a move of `wnd` that is still waiting is dropped and this one is
  // appended, so at most one waits per window and it holds the latest position.
  void PostMouseMove(HWND wnd, WPARAM wp, LPARAM lp);
  std::optional<QueuedMessage> TakeFront();
  // Removes and returns the oldest message of `wnd` whose number lies in [first, last].
  std::optional<TMessage> TakeFirst(HWND wnd, UINT first, UINT last);
  void RemoveWindow(HWND wnd);
  bool Empty() const { return records_.empty(); }
  std::size_t Size() const { return records_.size(); }
  const std::deque<QueuedMessage>& Records() const { return records_; }

  // Called after every post so that the desktop can arrange for the queue to be served.
  std::function<void()> OnPosted;

 private:
  std::deque<QueuedMessage> records_;
};

}  // namespace platform
