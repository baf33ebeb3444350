// client_list_keeper: the least a window manager does for a task bar, for displays that have
// none: it names itself on the root (_NET_SUPPORTING_WM_CHECK) and keeps the root's
// _NET_CLIENT_LIST, the top-level windows that are mapped, in the order they were mapped.
// It moves, frames and focuses nothing. Ends with its connection (a signal, the server).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

Display* g_display = nullptr;
Window g_root = 0;
Atom g_clientList = 0;
std::vector<Window> g_clients;

void Publish() {
  std::vector<long> ids(g_clients.begin(), g_clients.end());
  XChangeProperty(g_display, g_root, g_clientList, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(ids.data()), static_cast<int>(ids.size()));
  XFlush(g_display);
}

bool Listable(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(g_display, w, &a) && !a.override_redirect && a.map_state == IsViewable;
}

void Add(Window w) {
  if (std::find(g_clients.begin(), g_clients.end(), w) != g_clients.end()) return;
  g_clients.push_back(w);
  Publish();
}

void Remove(Window w) {
  const auto it = std::find(g_clients.begin(), g_clients.end(), w);
  if (it == g_clients.end()) return;
  g_clients.erase(it);
  Publish();
}

// A window that is gone before its attributes are read is simply not listed.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main() {
  g_display = XOpenDisplay(nullptr);
  if (!g_display) {
    std::fprintf(stderr, "client_list_keeper: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  g_root = DefaultRootWindow(g_display);
  g_clientList = XInternAtom(g_display, "_NET_CLIENT_LIST", False);
  const Atom check = XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window self = XCreateSimpleWindow(g_display, g_root, -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(g_display, self, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&self), 1);
  XSelectInput(g_display, g_root, SubstructureNotifyMask);
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(g_display, g_root, &rootReturn, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (children[i] != self && Listable(children[i])) g_clients.push_back(children[i]);
    XFree(children);
  }
  Publish();
  // Last: a reader that sees the check sees a list too.
  XChangeProperty(g_display, g_root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&self), 1);
  XFlush(g_display);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(g_display, &e);
    if (e.type == MapNotify && e.xmap.event == g_root && !e.xmap.override_redirect) Add(e.xmap.window);
    else if (e.type == UnmapNotify && e.xunmap.event == g_root) Remove(e.xunmap.window);
    else if (e.type == DestroyNotify && e.xdestroywindow.event == g_root) Remove(e.xdestroywindow.window);
  }
}
