/*
 * Keeps the one installed window system and implements the window operations on top of it. A
 * posted message enters the queue, which wakes the desktop; DispatchOne later takes it out and
 * sends it to the window's handler, while SendMessage calls the handler directly. Apart from the
 * existence checks, these operations throw when no system is installed.
 */
#include "platform/window_system.h"

#include <stdexcept>

namespace platform {
namespace {
WindowSystem* g_current = nullptr;
}

WindowSystem::WindowSystem(std::unique_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {
  // Throwing here leaves the installed instance in place, since the destructor does not run for an
  // object whose constructor threw.
  if (g_current) throw std::logic_error("A window system is already installed");
  g_current = this;
  queue_.OnPosted = [this] { desktop_->WakeUp(); };
}

WindowSystem::~WindowSystem() {
  queue_.OnPosted = nullptr;
  g_current = nullptr;
}

WindowSystem& WindowSystem::Current() {
  if (!g_current) throw std::logic_error("No window system installed");
  return *g_current;
}

bool WindowSystem::Exists() { return g_current != nullptr; }

bool WindowSystem::DispatchOne() {
  // The record leaves the queue before its handler runs, so a failing message is not served again.
  auto rec = queue_.TakeFront();
  if (!rec) return false;
  try {
    procs_.Send(rec->Window, rec->Message);
  } catch (const std::exception& e) {
    if (!OnException) throw;
    OnException(e);
  }
  return true;
}

HWND CreateWindowHandle(const WindowParams& params, TWndMethod proc) {
  auto& ws = WindowSystem::Current();
  // The handler is registered first because this yields the handle that the desktop needs.
  const HWND wnd = ws.procs().Add(std::move(proc));
  ws.desktop().CreateNativeWindow(wnd, params);
  return wnd;
}

void DestroyWindow(HWND wnd) {
  auto& ws = WindowSystem::Current();
  if (!ws.procs().Contains(wnd)) return;
  ws.procs().Send(wnd, WM_DESTROY);
  ws.procs().Send(wnd, WM_NCDESTROY);
  // Comes after both sends, so messages posted by the destroy handlers are dropped too.
  ws.queue().RemoveWindow(wnd);
  ws.procs().Remove(wnd);
  ws.desktop().DestroyNativeWindow(wnd);
}

bool IsWindow(HWND wnd) { return WindowSystem::Exists() && WindowSystem::Current().procs().Contains(wnd); }

bool PostMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto& ws = WindowSystem::Current();
  if (!ws.procs().Contains(wnd)) return false;
  ws.queue().Post(wnd, msg, wp, lp);
  return true;
}

bool PeekMessage(TMessage& out, HWND wnd, UINT first, UINT last) {
  auto msg = WindowSystem::Current().queue().TakeFirst(wnd, first, last);
  if (!msg) return false;
  out = *msg;
  return true;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return WindowSystem::Current().procs().Send(wnd, msg, wp, lp);
}

TWndMethod GetWindowProc(HWND wnd) { return WindowSystem::Current().procs().Get(wnd); }

void SetWindowProc(HWND wnd, TWndMethod proc) { WindowSystem::Current().procs().Set(wnd, std::move(proc)); }

}  // namespace platform
