#pragma once
// Idle handling: whoever acts when the message queue has run dry (an action list updating
// its actions, the application's OnIdle) registers a handler here. The window system runs
// the handlers each time a dispatch leaves the queue empty; a handler that posts a message
// gets it served, and the handlers run again when the queue is next empty.
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class IdleHandlers {
 public:
  using Token = std::uint64_t;

  // Returns the token that removes the handler again; never 0.
  Token Add(std::function<void()> handler);
  // Unknown tokens are ignored. A handler may remove itself or others while it runs.
  void Remove(Token token);
  // Runs every handler once, in the order they were added. A handler added while they run
  // waits for the next time. An error ends the round and is passed on.
  void Run();
  bool Empty() const { return handlers_.empty(); }

 private:
  struct Entry {
    Token Id = 0;
    std::function<void()> Handler;
  };
  std::vector<Entry> handlers_;
  Token last_ = 0;
};

}  // namespace platform
