/*
 * Hands out handles from a rising counter and routes each message to the handler its window has at
 * that moment; an unknown handle yields an empty handler, for which Send answers 0.
 */
#include "platform/windows/window_procedures.h"

namespace platform {

HWND WindowProcedures::Add(TWndMethod proc) {
  const HWND wnd = next_++;
  procs_.emplace(wnd, std::move(proc));
  return wnd;
}

void WindowProcedures::Remove(HWND wnd) { procs_.erase(wnd); }

TWndMethod WindowProcedures::Get(HWND wnd) const {
  const auto it = procs_.find(wnd);
  return it == procs_.end() ? TWndMethod{} : it->second;
}

bool WindowProcedures::Set(HWND wnd, TWndMethod proc) {
  const auto it = procs_.find(wnd);
  // Only Add makes entries, so setting a handler cannot bring a removed window back.
  if (it == procs_.end()) return false;
  it->second = std::move(proc);
  return true;
}

LRESULT WindowProcedures::Send(HWND wnd, TMessage& msg) const {
  const TWndMethod proc = Get(wnd);
  if (!proc) return 0;
  proc(msg);
  return msg.Result;
}

LRESULT WindowProcedures::Send(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) const {
  TMessage m{msg, wp, lp, 0};
  return Send(wnd, m);
}

}  // namespace platform
