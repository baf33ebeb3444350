/*
 * Collects time-stamped messages in one process-wide log, dropping a message equal to the one
 * before it.
 */
#include "imaging/custom_log.h"

#include "platform/runtime/sysutils.h"

namespace imaging {

TCustomLogClass::~TCustomLogClass() { OnAdd = nullptr; }

void TCustomLogClass::AddMessage(const std::string& Msg) {
  if (Msg == FLastMessage) return;
  FLastMessage = Msg;
  try {
    FLines.push_back(platform::DateTimeToStr(platform::Now()) + '\t' + Msg);
    if (OnAdd) OnAdd(this);
  } catch (...) {
    // A failure, even one thrown by OnAdd, empties the log; FLastMessage stays, so an immediate
    // repeat is still dropped.
    FLines.clear();
  }
}

TCustomLogClass& CustomLog() {
  static TCustomLogClass log;
  return log;
}

}  // namespace imaging
