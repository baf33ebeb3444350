// Requests sent many times a second through Xlib on the toolkit's connection: what Xlib keeps
// of them stays bounded.
#include <gtest/gtest.h>
#include <malloc.h>

#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_request_flush.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

std::size_t HeapInUse() { return ::mallinfo2().uordblks; }

}  // namespace

// Xlib keeps a record of each request until it next waits for a reply; a frame's puts and
// shapes are requests without one. 50,000 of them (a dock's hour of hovering is more) would
// keep well over a megabyte of records without the round trips.
TEST(X11RequestFlush, RequestsWithoutRepliesKeepNoGrowingRecord) {
  Display* dpy = platform::x11::TheDisplay();
  ASSERT_NE(dpy, nullptr);
  for (int i = 0; i < 1000; ++i) {
    XNoOp(dpy);
    platform::x11::FlushRequests(dpy);
  }
  const std::size_t before = HeapInUse();
  for (int i = 0; i < 50000; ++i) {
    XNoOp(dpy);
    platform::x11::FlushRequests(dpy);
  }
  const std::size_t after = HeapInUse();
  EXPECT_LT(after, before + 64 * 1024) << "heap in use grew from " << before << " to " << after << " bytes";
}
