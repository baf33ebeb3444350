// test_window INSTANCE CLASS: shows a plain 240 x 120 window whose WM_CLASS is INSTANCE and
// CLASS, with its process id (_NET_WM_PID), as an application's window would; ends when the
// window is asked to close (WM_DELETE_WINDOW), destroyed, or the process is signalled.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: test_window INSTANCE CLASS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "test_window: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Window w = XCreateSimpleWindow(display, root, 600, 300, 240, 120, 0, 0, 0x4060A0);
  XClassHint hint{argv[1], argv[2]};
  XSetClassHint(display, w, &hint);
  XStoreName(display, w, argv[1]);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w, &close, 1);
  XSelectInput(display, w, StructureNotifyMask);
  XMapWindow(display, w);
  XFlush(display);
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == DestroyNotify) return 0;
    if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == close) {
      XDestroyWindow(display, w);
      XCloseDisplay(display);
      return 0;
    }
  }
}
