/*
 * Holds posted messages and mouse input in one deque: posts append at the back and then call
 * OnPosted, while takers remove the front record or the oldest match for a window.
 */
#include "platform/windows/message_queue.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  records_.push_back({wnd, TMessage{msg, wp, lp, 0}});
  // Runs after the append, so a callback that looks at the queue finds the new record.
  if (OnPosted) OnPosted();
}

void MessageQueue::PostMouseMove(HWND wnd, WPARAM wp, LPARAM lp) {
  // A waiting move is near the end when there is one: search from the back.
  const auto it = std::find_if(records_.rbegin(), records_.rend(),
                               [wnd](const QueuedMessage& r) { return r.Window == wnd && r.CoalescedMove; });
  // base() of a reverse iterator points one element past it, so std::next(it).base() is the found
  // move itself.
  if (it != records_.rend()) records_.erase(std::next(it).base());
  records_.push_back({wnd, TMessage{WM_MOUSEMOVE, wp, lp, 0}, true});
  if (OnPosted) OnPosted();
}

std::optional<QueuedMessage> MessageQueue::TakeFront() {
  if (records_.empty()) return std::nullopt;
  QueuedMessage front = records_.front();
  records_.pop_front();
  return front;
}

std::optional<TMessage> MessageQueue::TakeFirst(HWND wnd, UINT first, UINT last) {
  const auto it = std::find_if(records_.begin(), records_.end(), [&](const QueuedMessage& r) {
    // Both ends count: first == last takes one message number.
    return r.Window == wnd && r.Message.Msg >= first && r.Message.Msg <= last;
  });
  if (it == records_.end()) return std::nullopt;
  TMessage msg = it->Message;
  records_.erase(it);
  return msg;
}

void MessageQueue::RemoveWindow(HWND wnd) {
  std::erase_if(records_, [wnd](const QueuedMessage& r) { return r.Window == wnd; });
}

}  // namespace platform
