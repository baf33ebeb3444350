// key_holder KEYSYM: another program that holds Super+KEYSYM (say "3") on the root window,
// as a desktop's own shortcuts do. Prints "ready" once the server granted the grab, then
// holds it until it is signalled.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {
bool g_refused = false;
int OnError(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_holder KEYSYM\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "key_holder: cannot open the display\n");
    return 1;
  }
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
  if (code == 0) {
    std::fprintf(stderr, "key_holder: no key for %s\n", argv[1]);
    return 1;
  }
  XSetErrorHandler(OnError);
  XGrabKey(display, code, Mod4Mask, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  if (g_refused) {
    std::fprintf(stderr, "key_holder: the grab was refused\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
