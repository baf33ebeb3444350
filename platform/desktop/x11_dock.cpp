#include "platform/desktop/x11_dock.h"
#include "platform/desktop/x11_display.h"

#include <algorithm>
#include <cstring>
#include <vector>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {
namespace {

Atom Intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// A property's 32-bit items (as longs, Xlib's form), or none.
std::vector<unsigned long> Longs(Display* dpy, Window w, Atom property, Atom type, long most) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(dpy, w, property, 0, most, False, type, &actual, &format, &count, &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  return out;
}

// Windows that vanish between the list and the question answer BadWindow: ignored.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string WindowManagerName() {
  Display* dpy = TheDisplay();
  if (!dpy) return {};
  const Atom check = Intern(dpy, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<unsigned long> w = Longs(dpy, DefaultRootWindow(dpy), check, XA_WINDOW, 1);
  if (w.empty() || w[0] == 0) return {};
  XSync(dpy, False);
  auto* previous = XSetErrorHandler(&IgnoreErrors);
  std::string name;
  // A manager that ended without tidying up leaves a window that no longer names itself.
  const std::vector<unsigned long> self = Longs(dpy, w[0], check, XA_WINDOW, 1);
  if (!self.empty() && self[0] == w[0]) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w[0], Intern(dpy, "_NET_WM_NAME"), 0, 256, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
      name.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
  }
  XSync(dpy, False);
  XSetErrorHandler(previous);
  return name;
}

void PrepareDockWindow(std::uintptr_t window) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0) return;
  const Window w = static_cast<Window>(window);
  Atom type = Intern(dpy, "_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(dpy, w, Intern(dpy, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  long all = 0xFFFFFFFF;
  XChangeProperty(dpy, w, Intern(dpy, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&all), 1);
  // The states Qt set stay (it merges its own with what it finds as it maps the window).
  Atom states[3] = {Intern(dpy, "_NET_WM_STATE_STICKY"), Intern(dpy, "_NET_WM_STATE_SKIP_TASKBAR"),
                    Intern(dpy, "_NET_WM_STATE_SKIP_PAGER")};
  std::vector<unsigned long> now = Longs(dpy, w, Intern(dpy, "_NET_WM_STATE"), XA_ATOM, 64);
  for (Atom a : states)
    if (std::find(now.begin(), now.end(), a) == now.end()) now.push_back(a);
  XChangeProperty(dpy, w, Intern(dpy, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(now.data()), static_cast<int>(now.size()));
  // A click gives a window with the input hint off and no WM_TAKE_FOCUS no focus.
  XWMHints* hints = XGetWMHints(dpy, w);
  XWMHints fresh{};
  XWMHints* h = hints ? hints : &fresh;
  h->flags |= InputHint;
  h->input = False;
  XSetWMHints(dpy, w, h);
  if (hints) XFree(hints);
  const Atom protocols = Intern(dpy, "WM_PROTOCOLS");
  const Atom takeFocus = Intern(dpy, "WM_TAKE_FOCUS");
  std::vector<unsigned long> kept = Longs(dpy, w, protocols, XA_ATOM, 32);
  kept.erase(std::remove(kept.begin(), kept.end(), takeFocus), kept.end());
  XChangeProperty(dpy, w, protocols, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(kept.data()),
                  static_cast<int>(kept.size()));
  // A toolkit makes its tool windows transient for its hidden leader window, which managers
  // refuse as a parent of a dock.
  XDeleteProperty(dpy, w, XA_WM_TRANSIENT_FOR);
  XFlush(dpy);
}

void SetLeftStrut(std::uintptr_t window, const std::optional<TStrut>& strut) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0) return;
  const Window w = static_cast<Window>(window);
  const Atom partial = Intern(dpy, "_NET_WM_STRUT_PARTIAL");
  const Atom plain = Intern(dpy, "_NET_WM_STRUT");
  if (!strut) {
    XDeleteProperty(dpy, w, partial);
    XDeleteProperty(dpy, w, plain);
  } else {
    // left, right, top, bottom, then each edge's start and end.
    long values[12] = {strut->Left, 0, 0, 0, strut->StartY, strut->EndY, 0, 0, 0, 0, 0, 0};
    XChangeProperty(dpy, w, partial, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values), 12);
    XChangeProperty(dpy, w, plain, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
  }
  XFlush(dpy);
}

int OtherLeftStruts(std::uintptr_t except, int startY, int endY) {
  Display* dpy = TheDisplay();
  if (!dpy) return 0;
  const std::vector<unsigned long> clients =
      Longs(dpy, DefaultRootWindow(dpy), Intern(dpy, "_NET_CLIENT_LIST"), XA_WINDOW, 4096);
  const Atom partial = Intern(dpy, "_NET_WM_STRUT_PARTIAL");
  const Atom plain = Intern(dpy, "_NET_WM_STRUT");
  XSync(dpy, False);
  auto* previous = XSetErrorHandler(&IgnoreErrors);
  int most = 0;
  for (unsigned long c : clients) {
    if (c == except) continue;
    std::vector<unsigned long> s = Longs(dpy, c, partial, XA_CARDINAL, 12);
    if (s.size() >= 6) {
      if (static_cast<long>(s[4]) <= endY && startY <= static_cast<long>(s[5])) most = std::max(most, static_cast<int>(s[0]));
      continue;
    }
    s = Longs(dpy, c, plain, XA_CARDINAL, 4);
    if (!s.empty()) most = std::max(most, static_cast<int>(s[0]));  // the whole edge
  }
  XSync(dpy, False);
  XSetErrorHandler(previous);
  return most;
}

}  // namespace platform::x11
