/*
 * Fetches Qt's own X connection afresh on each call, in Xlib or xcb form; it stays Qt's to close.
 */
#include "platform/desktop/x11_display.h"

#include <QGuiApplication>

namespace platform::x11 {
namespace {

QNativeInterface::QX11Application* X11Application() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  // qApp is null before the application object exists and after its destruction.
  return qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

}  // namespace

_XDisplay* TheDisplay() {
  auto* native = X11Application();
  return native ? native->display() : nullptr;
}

xcb_connection_t* TheConnection() {
  auto* native = X11Application();
  return native ? native->connection() : nullptr;
}

}  // namespace platform::x11
