#include "platform/desktop/x11_request_flush.h"

#include <X11/Xlib.h>

namespace platform::x11 {

void FlushRequests(Display* dpy) {
  // One round trip per this many flushes: some kilobytes of records at most, and a wake-up
  // every second or so of animation.
  constexpr unsigned kFlushesPerSync = 256;
  static unsigned flushes = 0;
  if (!dpy) return;
  if (++flushes < kFlushesPerSync) {
    XFlush(dpy);
    return;
  }
  flushes = 0;
  XSync(dpy, False);
}

}  // namespace platform::x11
