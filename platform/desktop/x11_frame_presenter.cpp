#include "platform/desktop/x11_frame_presenter.h"
#include "platform/desktop/x11_request_flush.h"
#include "platform/desktop/x11_display.h"
#include "platform/graphics/premultiply_compare.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <QGuiApplication>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cstdio>
#include <cstring>

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform::x11 {
namespace {

std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
std::uint32_t Load4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first and one past the last pixel where two rows differ; {width, width} when none.
// Sixteen pixels at a time from each end while they are equal, then two, then one.
std::pair<int, int> ChangedSpan(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int first = 0;
  while (first + 16 <= width && std::memcmp(a + first * 4, b + first * 4, 64) == 0) first += 16;
  while (first + 2 <= width && Load8(a + first * 4) == Load8(b + first * 4)) first += 2;
  while (first < width && Load4(a + first * 4) == Load4(b + first * 4)) ++first;
  if (first == width) return {width, width};
  int last = width;
  while (last - 16 > first && std::memcmp(a + (last - 16) * 4, b + (last - 16) * 4, 64) == 0) last -= 16;
  while (last - 2 > first && Load8(a + (last - 2) * 4) == Load8(b + (last - 2) * 4)) last -= 2;
  while (last - 1 > first && Load4(a + (last - 1) * 4) == Load4(b + (last - 1) * 4)) --last;
  return {first, last};
}

// Shared memory the server cannot see (the client reached it over TCP, from another IPC
// namespace) is refused only after a round trip: XShmAttach itself answers success. Errors
// of the extension's requests are caught by a handler that passes every other error on to
// the handler before it (Qt's); once one came, shared memory is not used again.
int g_shmMajorOpcode = -1;
bool g_shmRefused = false;
XErrorHandler g_previousErrorHandler = nullptr;

int OnXError(Display* dpy, XErrorEvent* e) {
  if (g_shmMajorOpcode >= 0 && e->request_code == g_shmMajorOpcode) {
    g_shmRefused = true;
    return 0;
  }
  return g_previousErrorHandler ? g_previousErrorHandler(dpy, e) : 0;
}

// Whether the server offers the extension; installs the catching handler once.
bool WatchSharedMemoryErrors(Display* dpy) {
  int major = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(dpy, "MIT-SHM", &major, &firstEvent, &firstError) || !XShmQueryExtension(dpy)) return false;
  if (g_shmMajorOpcode < 0) {
    XSync(dpy, False);  // earlier errors still go where they went
    g_shmMajorOpcode = major;
    g_previousErrorHandler = XSetErrorHandler(&OnXError);
  }
  return true;
}

}  // namespace

ChangedRect CopyChanged(const LayeredFrame& frame, std::uint8_t* shown) {
  return CopyChanged(frame, shown, {0, 0, frame.Width, frame.Height});
}

namespace {

// Whether any of n pixels is shown (alpha > 0) in one row and not in the other.
bool ShownDiffersScalar(const std::uint8_t* a, const std::uint8_t* b, int n) {
  std::uint32_t differs = 0;
  for (int i = 0; i < n; ++i) differs |= static_cast<std::uint32_t>((a[i * 4 + 3] == 0) != (b[i * 4 + 3] == 0));
  return differs != 0;
}

#if defined(__x86_64__)
// All ones in the lanes of the eight pixels at p whose alpha is 0.
__attribute__((target("avx2"))) inline __m256i Clear8(const std::uint8_t* p) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), alpha),
                            _mm256_setzero_si256());
}

// Sixteen pixels a step: the alpha-is-0 masks of both rows compared, differences gathered.
__attribute__((target("avx2"))) bool ShownDiffersAvx2(const std::uint8_t* a, const std::uint8_t* b, int n) {
  __m256i differs = _mm256_setzero_si256();
  const auto clear = Clear8;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    differs = _mm256_or_si256(differs, _mm256_xor_si256(clear(a + i * 4), clear(b + i * 4)));
    differs = _mm256_or_si256(differs, _mm256_xor_si256(clear(a + i * 4 + 32), clear(b + i * 4 + 32)));
  }
  for (; i + 8 <= n; i += 8) differs = _mm256_or_si256(differs, _mm256_xor_si256(clear(a + i * 4), clear(b + i * 4)));
  if (i < n) {
    // The last few: lanes past the end read as 0 in both rows, so they never differ.
    const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pa = _mm256_maskload_epi32(reinterpret_cast<const int*>(a + i * 4), m);
    const __m256i pb = _mm256_maskload_epi32(reinterpret_cast<const int*>(b + i * 4), m);
    differs = _mm256_or_si256(differs, _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(pa, alpha), zero),
                                                        _mm256_cmpeq_epi32(_mm256_and_si256(pb, alpha), zero)));
  }
  return !_mm256_testz_si256(differs, differs);
}

bool ShownDiffers(const std::uint8_t* a, const std::uint8_t* b, int n) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? ShownDiffersAvx2(a, b, n) : ShownDiffersScalar(a, b, n);
}
#else
bool ShownDiffers(const std::uint8_t* a, const std::uint8_t* b, int n) { return ShownDiffersScalar(a, b, n); }
#endif

}  // namespace

ChangedRect CopyChanged(const LayeredFrame& frame, std::uint8_t* shown, const TRect& area, bool* shownChanged) {
  const int x0 = std::max(area.Left, 0), x1 = std::min(area.Right, frame.Width);
  const int y0 = std::max(area.Top, 0), y1 = std::min(area.Bottom, frame.Height);
  if (x1 <= x0 || y1 <= y0) return {};
  const int w = x1 - x0;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.Width) * 4;
  const std::size_t spanBytes = static_cast<std::size_t>(w) * 4;
  int left = w, right = 0, top = -1, bottom = -1;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src = frame.Pixels.data() + rowBytes * y + static_cast<std::size_t>(x0) * 4;
    std::uint8_t* dst = shown + rowBytes * y + static_cast<std::size_t>(x0) * 4;
    // Most rows of a frame are unchanged: libc's comparison is the fastest way to tell.
    if (std::memcmp(src, dst, spanBytes) == 0) continue;
    const auto [first, last] = ChangedSpan(src, dst, w);
    if (shownChanged && !*shownChanged && ShownDiffers(src + first * 4, dst + first * 4, last - first))
      *shownChanged = true;
    std::memcpy(dst + first * 4, src + first * 4, static_cast<std::size_t>(last - first) * 4);
    left = std::min(left, first);
    right = std::max(right, last);
    if (top < 0) top = y;
    bottom = y + 1;
  }
  if (top < 0) return {};
  return {x0 + left, top, right - left, bottom - top};
}

ChangedRect PremultiplyChanged(const StraightFrame& frame, std::uint8_t* shown, const TRect& area, bool* shownChanged) {
  const int x0 = std::max(area.Left, 0), x1 = std::min(area.Right, frame.Width);
  const int y0 = std::max(area.Top, 0), y1 = std::min(area.Bottom, frame.Height);
  if (x1 <= x0 || y1 <= y0) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(frame.Width) * 4;
  int left = x1, right = x0, top = -1, bottom = -1;
  bool visibility = false;
  for (int y = y0; y < y1; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(frame.Pixels + frame.Stride * y) + x0;
    auto* dst = reinterpret_cast<std::uint32_t*>(shown + rowBytes * y) + x0;
    const graphics::RowChange c = graphics::PremultiplyCompareRow(src, dst, x1 - x0, frame.ConstantAlpha);
    if (c.Empty()) continue;
    visibility = visibility || c.ShownChanged;
    left = std::min(left, x0 + c.First);
    right = std::max(right, x0 + c.Last);
    if (top < 0) top = y;
    bottom = y + 1;
  }
  if (shownChanged && visibility) *shownChanged = true;
  if (top < 0) return {};
  return {left, top, right - left, bottom - top};
}

struct FramePresenter::Impl {
  Display* dpy = nullptr;
  bool unusable = false;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  XShmSegmentInfo segment{};
  std::size_t capacity = 0;  // bytes of the segment
  XImage* image = nullptr;   // the segment as a picture of the current size
  bool holdsShown = false;   // the image equals what the window shows
  bool holdsFrame = false;   // the image holds the last frame StageStraight wrote
  std::vector<TRect> written;  // the rectangles StageStraight wrote last
  // The first put from a new segment, not yet known to be served: a server that cannot
  // read the segment says so only in an error, caught by one round trip before the next
  // frame. Later frames need none: each puts again every part it rewrote, so a put that
  // reads a part early shows that part's newer pixels, never others.
  bool putUnconfirmed = false;
  bool putConfirmed = false;  // a put from this segment was confirmed (or is being)

  ~Impl() { Release(); }

  void DropImage() {
    if (!image) return;
    image->data = nullptr;  // the segment's memory is not the image's to free
    XDestroyImage(image);
    image = nullptr;
  }

  void DropSegment() {
    if (!segment.shmaddr) return;
    XShmDetach(dpy, &segment);
    XSync(dpy, False);
    shmdt(segment.shmaddr);
    segment = {};
    capacity = 0;
  }

  void Release() {
    if (!dpy) return;
    DropImage();
    DropSegment();
    if (gc) XFreeGC(dpy, gc);
    gc = nullptr;
    window = 0;
    holdsShown = false;
    holdsFrame = false;
  }

  bool Fail() {
    Release();
    unusable = true;
    return false;
  }

  // The server refused a request on the segment: the frames go Qt's way from now on.
  bool Refused() {
    static bool told = false;  // once for the program, not for every window
    if (!told) std::fprintf(stderr, "dock: the X server refused shared memory; frames are sent the ordinary way\n");
    told = true;
    // The segment was never the server's: no detach to ask for.
    DropImage();
    holdsFrame = false;
    if (segment.shmaddr) shmdt(segment.shmaddr);
    segment = {};
    capacity = 0;
    return Fail();
  }

  bool AttachSegment(std::size_t bytes) {
    DropSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    segment.shmid = id;
    segment.shmaddr = static_cast<char*>(at);
    segment.readOnly = True;
    const bool attached = XShmAttach(dpy, &segment) != 0;
    XSync(dpy, False);
    // Marked for removal at once: it goes when both sides have let go, also after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached || g_shmRefused) {
      shmdt(segment.shmaddr);
      segment = {};
      return false;
    }
    capacity = bytes;
    putUnconfirmed = false;
    putConfirmed = false;
    return true;
  }

  // The image for a frame of this size, over a segment large enough (kept while frames fit).
  bool Fit(int width, int height) {
    if (image && image->width == width && image->height == height) return true;
    DropImage();
    holdsShown = false;
    holdsFrame = false;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (bytes > capacity && !AttachSegment(bytes)) return false;
    image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, segment.shmaddr, &segment,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The frames' layout: 32 bits per pixel, rows without padding, B,G,R,A in memory.
    return image && image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
           image->byte_order == LSBFirst;
  }
};

FramePresenter::FramePresenter() : impl_(std::make_unique<Impl>()) {}
FramePresenter::~FramePresenter() = default;

void FramePresenter::Forget() { impl_->holdsShown = false; }

// The display, the window's graphics context and the confirmation of the first put, ready
// for a frame of `window`; false when shared memory cannot be used.
bool FramePresenter::Open(std::uintptr_t window) {
  Impl& s = *impl_;
  if (s.unusable || window == 0) return false;
  if (!s.dpy) {
    s.dpy = TheDisplay();
    if (!s.dpy || !WatchSharedMemoryErrors(s.dpy)) {
      s.dpy = nullptr;
      s.unusable = true;
      return false;
    }
  }
  if (s.window != static_cast<Window>(window)) {
    s.Release();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(s.dpy, static_cast<Window>(window), &attributes)) return s.Fail();
    s.visual = attributes.visual;
    s.depth = attributes.depth;
    s.gc = XCreateGC(s.dpy, static_cast<Window>(window), 0, nullptr);
    if (!s.gc) return s.Fail();
    s.window = static_cast<Window>(window);
  }
  if (s.putUnconfirmed) {
    XSync(s.dpy, False);
    s.putUnconfirmed = false;
  }
  if (g_shmRefused) return s.Refused();
  return true;
}

bool FramePresenter::Stage(std::uintptr_t window, const LayeredFrame& frame, std::vector<ChangedRect>& changed,
                           bool* shownChanged) {
  changed.clear();
  if (shownChanged) *shownChanged = true;  // until the frame is known to build on the last
  Impl& s = *impl_;
  if (frame.Width <= 0 || frame.Height <= 0 || !Open(window)) return false;
  s.holdsFrame = false;
  if (!s.Fit(frame.Width, frame.Height)) return g_shmRefused ? s.Refused() : s.Fail();
  auto* shown = reinterpret_cast<std::uint8_t*>(s.image->data);
  if (!s.holdsShown || frame.Damage.empty()) {
    std::memcpy(shown, frame.Pixels.data(), static_cast<std::size_t>(frame.Width) * frame.Height * 4);
    changed.push_back({0, 0, frame.Width, frame.Height});
    s.holdsShown = true;
    return true;
  }
  if (shownChanged) *shownChanged = false;
  for (const TRect& area : frame.Damage) {
    const ChangedRect part = CopyChanged(frame, shown, area, shownChanged);
    if (!part.Empty()) changed.push_back(part);
  }
  return true;
}

bool FramePresenter::StageStraight(std::uintptr_t window, const StraightFrame& frame, bool builds,
                                   std::vector<ChangedRect>& changed, bool* shownChanged) {
  changed.clear();
  if (shownChanged) *shownChanged = true;
  Impl& s = *impl_;
  if (!frame.Pixels || frame.Width <= 0 || frame.Height <= 0 || !Open(window)) return false;
  if (!s.Fit(frame.Width, frame.Height)) return g_shmRefused ? s.Refused() : s.Fail();
  const TRect whole{0, 0, frame.Width, frame.Height};
  const bool partial = builds && frame.Builds && s.holdsFrame && !frame.Damage.empty();
  s.written.clear();
  if (partial) {
    s.written.assign(frame.Damage.begin(), frame.Damage.end());
  } else {
    s.written.push_back(whole);
  }
  auto* shown = reinterpret_cast<std::uint8_t*>(s.image->data);
  // What the window does not show yet goes whole; otherwise each rectangle's changed part.
  const bool sendAll = !s.holdsShown || !partial;
  bool visibility = false;
  for (const TRect& area : s.written) {
    const ChangedRect part = PremultiplyChanged(frame, shown, area, &visibility);
    if (!part.Empty() && !sendAll) changed.push_back(part);
  }
  s.holdsFrame = true;
  if (sendAll) {
    changed.push_back({0, 0, frame.Width, frame.Height});
    s.holdsShown = true;
    return true;
  }
  if (shownChanged) *shownChanged = visibility;
  return true;
}

const std::vector<TRect>& FramePresenter::Written() const { return impl_->written; }

std::uint8_t* FramePresenter::Pixels() const {
  return impl_->image ? reinterpret_cast<std::uint8_t*>(impl_->image->data) : nullptr;
}

void FramePresenter::Send(const std::vector<ChangedRect>& changed) {
  Impl& s = *impl_;
  if (s.unusable || !s.image || changed.empty()) return;
  for (const ChangedRect& r : changed)
    if (!r.Empty())
      XShmPutImage(s.dpy, s.window, s.gc, s.image, r.X, r.Y, r.X, r.Y, static_cast<unsigned>(r.Width),
                   static_cast<unsigned>(r.Height), False);
  FlushRequests(s.dpy);
  if (!s.putConfirmed) s.putUnconfirmed = true;
  s.putConfirmed = true;
}

}  // namespace platform::x11
