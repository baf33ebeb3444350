#include "platform/windows/idle.h"

#include <algorithm>

namespace platform {

IdleHandlers::Token IdleHandlers::Add(std::function<void()> handler) {
  handlers_.push_back({++last_, std::move(handler)});
  return last_;
}

void IdleHandlers::Remove(Token token) {
  std::erase_if(handlers_, [token](const Entry& e) { return e.Id == token; });
}

void IdleHandlers::Run() {
  // Handlers may add or remove handlers: walk by token, re-finding each one.
  const Token newest = last_;
  Token done = 0;
  for (;;) {
    const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                                 [done, newest](const Entry& e) { return e.Id > done && e.Id <= newest; });
    if (it == handlers_.end()) return;
    done = it->Id;
    const auto handler = it->Handler;  // the entry may go while it runs
    if (handler) handler();
  }
}

}  // namespace platform
