#pragma once
// The process-wide in-memory error log. Drawing routines and effect operations never pass
// an error on: they add "<routine prefix> <error message>" here and carry on.
#include <functional>
#include <string>
#include <vector>

namespace imaging {

class TCustomLogClass {
 public:
  using TNotifyEvent = std::function<void(TCustomLogClass* sender)>;

  TCustomLogClass() = default;
  ~TCustomLogClass();
  TCustomLogClass(const TCustomLogClass&) = delete;
  TCustomLogClass& operator=(const TCustomLogClass&) = delete;

  // Adds "<date-time>\t<Msg>" unless Msg repeats the previous message.
  void AddMessage(const std::string& Msg);

  const std::string& LastMessage() const { return FLastMessage; }
  const std::vector<std::string>& Lines() const { return FLines; }
  TNotifyEvent OnAdd;

 private:
  std::string FLastMessage;
  std::vector<std::string> FLines;
};

// Lives from before the first form until after the last one.
TCustomLogClass& CustomLog();

// The one shape every logging routine shares: run `body`, and on an error log
// prefix + message and answer false.
template <class Body>
bool Logged(const char* prefix, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    try {
      CustomLog().AddMessage(std::string(prefix) + e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      CustomLog().AddMessage(std::string(prefix) + "Unknown error");
    } catch (...) {
    }
  }
  return false;
}

}  // namespace imaging
