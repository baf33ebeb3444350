#include "platform/desktop/x11_shape.h"
#include "platform/desktop/x11_request_flush.h"
#include "platform/desktop/x11_display.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <string>
#include <vector>

// The only file that includes X11 headers: they define macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

bool HasShapeExtension(Display* dpy) {
  int event = 0, error = 0;
  return XShapeQueryExtension(dpy, &event, &error);
}

#if !defined(__SSE2__)
// Two pixels per 64-bit word: the top bit of each pixel's alpha byte is set in the answer
// when that alpha is not 0 ((a & 0x7F) + 0x7F carries into the top bit unless a is 0).
constexpr std::uint64_t AlphaBytes(std::uint8_t value) {
  const std::uint64_t lane = static_cast<std::uint64_t>(value) << 24;
  return std::endian::native == std::endian::little ? (lane | lane << 32) : (lane >> 24 | lane << 8);
}
constexpr std::uint64_t kAlphaLow7 = AlphaBytes(0x7F);
constexpr std::uint64_t kAlphaTop = AlphaBytes(0x80);

std::uint64_t NonZeroAlphas(const std::uint8_t* twoPixels) {
  std::uint64_t w;
  std::memcpy(&w, twoPixels, 8);
  return (((w & kAlphaLow7) + kAlphaLow7) | w) & kAlphaTop;
}

// Eight pixels at once: all of alpha 0, or all of alpha > 0.
bool AllTransparent8(const std::uint8_t* p) {
  return (NonZeroAlphas(p) | NonZeroAlphas(p + 8) | NonZeroAlphas(p + 16) | NonZeroAlphas(p + 24)) == 0;
}
bool AllShown8(const std::uint8_t* p) {
  return (NonZeroAlphas(p) & NonZeroAlphas(p + 8) & NonZeroAlphas(p + 16) & NonZeroAlphas(p + 24)) == kAlphaTop;
}
#endif

void SetShape(Display* dpy, Window win, int kind, std::vector<XRectangle>& rects) {
  XShapeCombineRectangles(dpy, win, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet, Unsorted);
}

}  // namespace

namespace {

#if defined(__SSE2__)
// Bit i is set where pixel i of the sixteen at p has alpha > 0.
inline unsigned ShownMask16(const std::uint8_t* p) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  unsigned clear = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    clear |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero))))
             << (4 * k);
  }
  return ~clear & 0xFFFFu;
}

// Appends the runs of columns [from, to) of a row: sixteen pixels at a time, whole blocks
// of clear or shown pixels (most of a row) at one test each.
void ScanSpan(const std::uint8_t* row, int from, int to, RowRuns& runs) {
  int x = from;
  int start = -1;  // the run open at x, if any
  for (; x + 16 <= to; x += 16) {
    const unsigned shown = ShownMask16(row + x * 4);
    if (shown == (start < 0 ? 0u : 0xFFFFu)) continue;
    for (int i = 0; i < 16;) {
      const unsigned rest = (start < 0 ? shown : ~shown & 0xFFFFu) >> i;
      if (rest == 0) break;
      i += std::countr_zero(rest);
      if (start < 0) {
        start = x + i;
      } else {
        runs.emplace_back(start, x + i);
        start = -1;
      }
    }
  }
  for (; x < to; ++x) {
    const bool shown = row[x * 4 + 3] != 0;
    if (shown && start < 0) {
      start = x;
    } else if (!shown && start >= 0) {
      runs.emplace_back(start, x);
      start = -1;
    }
  }
  if (start >= 0) runs.emplace_back(start, to);
}
#else
// Appends the runs of columns [from, to) of a row.
void ScanSpan(const std::uint8_t* row, int from, int to, RowRuns& runs) {
  int x = from;
  // Whole blocks of eight are skipped first: most of a row lies inside long runs.
  while (x < to) {
    while (x + 8 <= to && AllTransparent8(row + x * 4)) x += 8;
    while (x < to && row[x * 4 + 3] == 0) ++x;
    const int start = x;
    while (x + 8 <= to && AllShown8(row + x * 4)) x += 8;
    while (x < to && row[x * 4 + 3] != 0) ++x;
    if (x > start) runs.emplace_back(start, x);
  }
}
#endif

// Appends a run, joined to the last one when they touch.
void AppendRun(RowRuns& runs, int a, int b) {
  if (!runs.empty() && runs.back().second == a)
    runs.back().second = b;
  else
    runs.emplace_back(a, b);
}

// The runs of `runs` outside [from, to) are still right; those inside are scanned anew and
// joined to their neighbours where they touch.
void RescanColumns(const std::uint8_t* row, int from, int to, RowRuns& runs, RowRuns& scratch) {
  scratch.clear();
  for (std::size_t i = 0; i < runs.size() && runs[i].first < from; ++i)
    scratch.emplace_back(runs[i].first, std::min(runs[i].second, from));
  const std::size_t inside = scratch.size();
  ScanSpan(row, from, to, scratch);
  // The first new run may touch the last one on the left.
  if (inside > 0 && inside < scratch.size() && scratch[inside - 1].second == scratch[inside].first) {
    scratch[inside - 1].second = scratch[inside].second;
    scratch.erase(scratch.begin() + static_cast<std::ptrdiff_t>(inside));
  }
  // What lies right of `to`: the first run reaching past it and all after it.
  for (std::size_t k = 0; k < runs.size(); ++k)
    if (runs[k].second > to) {
      for (; k < runs.size(); ++k) AppendRun(scratch, std::max(runs[k].first, to), runs[k].second);
      break;
    }
  runs.swap(scratch);
}

}  // namespace

void UpdateAlphaRows(const FrameView& frame, AlphaRows& rows) {
  const int w = frame.Width;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  if (rows.Width != w || rows.Rows.size() != static_cast<std::size_t>(frame.Height) || frame.Damage.empty()) {
    rows.Width = w;
    rows.Rows.resize(static_cast<std::size_t>(std::max(frame.Height, 0)));
    for (int y = 0; y < frame.Height; ++y) {
      rows.Rows[y].clear();
      ScanSpan(frame.Pixels + rowBytes * y, 0, w, rows.Rows[y]);
    }
    return;
  }
  // Only the damaged columns of a damaged row are read: a damaged cell of a wide window
  // costs its own width.
  RowRuns scratch;
  for (const TRect& r : frame.Damage) {
    const int left = std::max(r.Left, 0), right = std::min(r.Right, w);
    if (left >= right) continue;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, frame.Height); ++y)
      RescanColumns(frame.Pixels + rowBytes * y, left, right, rows.Rows[y], scratch);
  }
}

std::vector<ShapeRect> RectsOfRows(const AlphaRows& rows) {
  std::vector<ShapeRect> rects;
  std::vector<std::size_t> open;  // index in rects of each run of the previous row
  std::vector<std::size_t> nextOpen;
  const RowRuns* prev = nullptr;
  for (std::size_t y = 0; y < rows.Rows.size(); ++y) {
    const RowRuns& runs = rows.Rows[y];
    nextOpen.clear();
    if (prev && runs == *prev) {
      for (std::size_t i : open) rects[i].Height += 1;
      nextOpen = open;
    } else {
      for (const auto& [a, b] : runs) {
        nextOpen.push_back(rects.size());
        rects.push_back(ShapeRect{a, static_cast<int>(y), b - a, 1});
      }
    }
    prev = &runs;
    open.swap(nextOpen);
  }
  return rects;
}

std::vector<ShapeRect> AlphaRects(const LayeredFrame& frame) {
  AlphaRows rows;
  UpdateAlphaRows(frame, rows);
  return RectsOfRows(rows);
}

bool Available() { return TheDisplay() != nullptr; }

bool CompositorRunning() {
  Display* dpy = TheDisplay();
  if (!dpy) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
  const Atom selection = XInternAtom(dpy, name.c_str(), False);
  return XGetSelectionOwner(dpy, selection) != 0;
}

void ApplyAlphaShapes(std::uintptr_t window, const FrameView& frame, bool cutBounding, ShapeState& last) {
  Display* dpy = TheDisplay();
  if (!dpy || window == 0 || !HasShapeExtension(dpy)) return;
  if (!last.Set) last.Rows = {};  // nothing known of what the window showed
  UpdateAlphaRows(frame, last.Rows);
  std::vector<ShapeRect> shape = RectsOfRows(last.Rows);
  if (last.Set && last.CutBounding == cutBounding && last.Rects == shape) return;
  std::vector<XRectangle> rects;
  rects.reserve(shape.size());
  for (const ShapeRect& r : shape)
    rects.push_back(XRectangle{static_cast<short>(r.X), static_cast<short>(r.Y), static_cast<unsigned short>(r.Width),
                               static_cast<unsigned short>(r.Height)});
  last.Set = true;
  last.CutBounding = cutBounding;
  last.Rects = std::move(shape);
  const Window win = static_cast<Window>(window);
  SetShape(dpy, win, ShapeInput, rects);
  if (cutBounding) {
    SetShape(dpy, win, ShapeBounding, rects);
  } else {
    XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, None, ShapeSet);
  }
  FlushRequests(dpy);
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
  // The connection's own error state, the one the xcb plugin ends the process on. Peeking at
  // the socket is not enough: events the server sent before it died are still unread there.
  xcb_connection_t* connection = TheConnection();
  return connection && xcb_connection_has_error(connection) != 0;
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

bool IsXWayland() {
  Display* dpy = TheDisplay();
  if (!dpy) return false;
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error)) return true;
  // Servers before that extension name their outputs after themselves.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->name().startsWith(QLatin1String("XWAYLAND"));
}

}  // namespace platform::x11
