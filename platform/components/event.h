#pragma once
// Method references: an event handler with the name under which a form stores it.
#include <functional>
#include <string>

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

template <class... Args>
struct TEvent {
  std::function<void(Args...)> Handler;
  std::string Name;  // the handler's name in its form's method table; empty when set in code

  TEvent() = default;
  TEvent(std::function<void(Args...)> handler, std::string name = {})
      : Handler(std::move(handler)), Name(std::move(name)) {}

  explicit operator bool() const { return static_cast<bool>(Handler); }
  void operator()(Args... args) const {
    if (Handler) Handler(args...);
  }
  void Clear() { *this = TEvent(); }
};

using TNotifyEvent = TEvent<TObject*>;

}  // namespace platform
