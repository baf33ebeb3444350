#include "platform/desktop/x11_shape.h"

#include <sys/socket.h>

#include <QGuiApplication>
#include <cerrno>
#include <string>
#include <vector>

// The only file that includes X11 headers: they define macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace platform::x11 {
namespace {

Display* TheDisplay() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->display() : nullptr;
}

bool HasShapeExtension(Display* dpy) {
  int event = 0, error = 0;
  return XShapeQueryExtension(dpy, &event, &error);
}

// Runs of alpha > 0 per row; consecutive rows with the same runs share one rectangle, so an
// opaque block costs one rectangle however tall it is.
std::vector<XRectangle> AlphaRegion(const LayeredFrame& frame) {
  std::vector<XRectangle> rects;
  std::vector<std::pair<int, int>> prevRuns, runs;
  std::vector<std::size_t> open;  // index in rects of each run of the previous row
  std::vector<std::size_t> nextOpen;
  for (int y = 0; y < frame.Height; ++y) {
    runs.clear();
    const std::uint8_t* row = frame.Pixels.data() + static_cast<std::size_t>(y) * frame.Width * 4;
    int x = 0;
    while (x < frame.Width) {
      while (x < frame.Width && row[x * 4 + 3] == 0) ++x;
      const int start = x;
      while (x < frame.Width && row[x * 4 + 3] != 0) ++x;
      if (x > start) runs.emplace_back(start, x);
    }
    nextOpen.clear();
    if (runs == prevRuns) {
      for (std::size_t i : open) rects[i].height += 1;
      nextOpen = open;
    } else {
      for (const auto& [a, b] : runs) {
        nextOpen.push_back(rects.size());
        rects.push_back(XRectangle{static_cast<short>(a), static_cast<short>(y), static_cast<unsigned short>(b - a), 1});
      }
    }
    prevRuns = runs;
    open = nextOpen;
  }
  return rects;
}

void SetShape(Display* dpy, Window win, int kind, std::vector<XRectangle>& rects) {
  XShapeCombineRectangles(dpy, win, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet, Unsorted);
}

}  // namespace

bool Available() { return TheDisplay() != nullptr; }

bool CompositorRunning() {
  Display* dpy = TheDisplay();
  if (!dpy) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
  const Atom selection = XInternAtom(dpy, name.c_str(), False);
  return XGetSelectionOwner(dpy, selection) != 0;
}

void ApplyAlphaShapes(std::uintptr_t window, const LayeredFrame& frame, bool cutBounding) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0 || !HasShapeExtension(dpy)) return;
  auto rects = AlphaRegion(frame);
  const Window win = static_cast<Window>(window);
  SetShape(dpy, win, ShapeInput, rects);
  if (cutBounding) {
    SetShape(dpy, win, ShapeBounding, rects);
  } else {
    XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, None, ShapeSet);
  }
  XFlush(dpy);
}

void ApplyEmptyShapes(std::uintptr_t window) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0 || !HasShapeExtension(dpy)) return;
  std::vector<XRectangle> none;
  SetShape(dpy, static_cast<Window>(window), ShapeInput, none);
  SetShape(dpy, static_cast<Window>(window), ShapeBounding, none);
  XFlush(dpy);
}

bool ConnectionLost() {
  Display* dpy = TheDisplay();
  if (!dpy) return false;
  char byte;
  const ssize_t n = recv(ConnectionNumber(dpy), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void SkipTaskbar(std::uintptr_t window) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0) return;
  Atom states[2] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                    XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
  // Before the window is mapped the window manager reads the property itself.
  XChangeProperty(dpy, static_cast<Window>(window), XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(states), 2);
  XFlush(dpy);
}

}  // namespace platform::x11
