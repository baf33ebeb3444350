/*
 * Puts a caller's picture on a layered host window and keeps the window's record in step with what
 * was presented. UpdateLayeredWindow and the fallback of UpdateLayeredWindowStraight hand a fill
 * to UpdateLayeredWindowInPlace, which picks the storage, settles the damage, lets the fill write
 * and ends in PaceAndShow. PresentWidth, PresentHeight and LastPresent in the record decide
 * whether a frame may build on the one before; a failed fill zeroes the two sizes, so the next
 * frame is drawn whole. WS_EX_LAYERED must be in the window's ExStyle before a present, or
 * LayeredRecord refuses it.
 */
#include "platform/windows/layered_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/graphics/blend.h"
#include "platform/windows/device_scale.h"
#include "platform/windows/rect_math.h"
#include "platform/windows/window_system.h"

namespace platform {

std::int32_t GetWindowLongA(HWND wnd, int index) {
  if (index != GWL_EXSTYLE || !WindowSystem::Exists()) return 0;
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  return rec ? rec->ExStyle : 0;
}

std::int32_t SetWindowLongA(HWND wnd, int index, std::int32_t value) {
  if (index != GWL_EXSTYLE || !WindowSystem::Exists()) return 0;
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec) return 0;
  const std::int32_t previous = rec->ExStyle;
  rec->ExStyle = value;
  const bool was = (previous & WS_EX_LAYERED) != 0;
  const bool now = (value & WS_EX_LAYERED) != 0;
  // The desktop hears only of a flip of the layered bit; changes of other bits are just stored in
  // the record.
  if (was != now) ws.desktop().SetNativeLayered(wnd, now);
  return previous;
}

bool LayeredUpdateAvailable() { return WindowSystem::Exists() && WindowSystem::Current().desktop().LayeredSupported(); }

namespace {
// Exact rounded x / 255 for x <= 255 * 255, in 16-bit lanes.
inline std::uint8_t Div255(std::uint16_t x) {
  // The largest input, 255 * 255 = 65025, becomes 65153 here and 65407 in the next sum, which
  // still fits 16 bits and gives 255. For 128 * 128 = 16384 the steps are 16512, 16576 and 64, the
  // rounded 64.25.
  x = static_cast<std::uint16_t>(x + 0x80);
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}
}  // namespace

void ApplyConstantAlpha(std::uint8_t* bytes, std::size_t count, std::uint8_t alpha) {
  if (alpha == 255) return;
  const std::uint16_t a = alpha;
  // Blocks of a fixed size so that -O2 vectorises them; the rest one by one.
  constexpr std::size_t kBlock = 32;
  // Both loops share i: a count of 70 takes two blocks (64 bytes) and then 6 single bytes.
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    std::uint8_t* p = bytes + i;
    for (std::size_t k = 0; k < kBlock; ++k) p[k] = Div255(static_cast<std::uint16_t>(p[k] * a));
  }
  for (; i < count; ++i) bytes[i] = Div255(static_cast<std::uint16_t>(bytes[i] * a));
}

double WindowScale(HWND wnd) {
  if (!WindowSystem::Exists() || !WindowSystem::Current().Record(wnd)) return 1.0;
  return SaneScale(WindowSystem::Current().desktop().WindowScale(wnd));
}

bool UpdateLayeredWindow(HWND wnd, const std::uint8_t* bgra, int width, int height, int stride,
                         std::uint8_t constantAlpha, double scale, std::span<const TRect> damage) {
  // The height is not tested here: LayeredRecord refuses one of zero or less before the fill reads
  // bgra.
  if (!bgra || width <= 0 || stride < width * 4) return false;
  return UpdateLayeredWindowInPlace(
      wnd, width, height, constantAlpha, scale, damage,
      [&](std::uint8_t* pixels, std::size_t rowStride, std::span<const TRect> rects) {
        // The rectangles arrive already cut to the picture, so no row or column needs a check.
        // Source and target use the same coordinates but may have different strides.
        for (const TRect& r : rects) {
          const std::size_t bytes = static_cast<std::size_t>(r.Width()) * 4;
          for (int y = r.Top; y < r.Bottom; ++y)
            std::memcpy(pixels + rowStride * y + static_cast<std::size_t>(r.Left) * 4,
                        bgra + static_cast<std::size_t>(stride) * y + static_cast<std::size_t>(r.Left) * 4, bytes);
        }
        return true;
      });
}

namespace {

// The host window a layered present may go to; null for any other.
WindowRecord* LayeredRecord(HWND wnd, int width, int height) {
  if (!WindowSystem::Exists()) return nullptr;
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec || rec->Kind != WindowParams::Kind::Host || !(rec->ExStyle & WS_EX_LAYERED)) return nullptr;
  if (width <= 0 || height <= 0 || !ws.desktop().LayeredSupported()) return nullptr;
  if (static_cast<std::size_t>(width) * height > std::numeric_limits<std::size_t>::max() / 4 / 2) return nullptr;
  return rec;
}

// Paces the present, follows the picture's size with the window's and shows it by `show`.
template <typename Show>
bool PaceAndShow(HWND wnd, WindowRecord& rec, int width, int height, double scale, Show show) {
  Desktop& desktop = WindowSystem::Current().desktop();
  // A first present has no earlier time and does not wait. With a 16 ms interval, a call 10 ms
  // after the last present sleeps for the remaining 6.
  if (rec.LastPresent) desktop.SleepUntil(*rec.LastPresent + desktop.RefreshInterval());

  const TRect before = rec.Bounds;
  // The top-left corner stays and only the size follows: 300 pixels at scale 1.5 give a width of
  // 200. The minimum of 1 keeps a tiny picture, such as 1 pixel at scale 3, from making an empty
  // window.
  const TRect now{before.Left, before.Top, before.Left + std::max(1, LogicalLength(width, scale)),
                  before.Top + std::max(1, LogicalLength(height, scale))};
  if (now != before) {
    rec.Bounds = now;
    desktop.SetNativeBounds(wnd, now);
  }
  const bool shown = show();
  // Taken after the show and whatever it answered, so the next wait counts from the end of this
  // attempt.
  rec.LastPresent = desktop.Now();
  rec.PresentWidth = width;
  rec.PresentHeight = height;
  // Sent last, so that a handler finds the record complete; rec is not touched again after it.
  if (now != before) SendBoundsChange(wnd, before, now);
  return shown;
}

}  // namespace

bool UpdateLayeredWindowInPlace(HWND wnd, int width, int height, std::uint8_t constantAlpha, double scale,
                                std::span<const TRect> damage, const LayeredFill& fill) {
  scale = SaneScale(scale);
  WindowRecord* rec = LayeredRecord(wnd, width, height);
  if (!rec || !fill) return false;
  Desktop& desktop = WindowSystem::Current().desktop();

  LayeredFrame* own = desktop.LayeredBuffer(wnd, width, height);
  // Storage the desktop offers is preferred, as it saves a separate buffer here; otherwise the
  // record's own frame keeps the pixels between presents.
  LayeredFrame& frame = own ? *own : rec->Frame;
  const TRect whole{0, 0, width, height};
  // The buffer holds the window's last picture; only a frame of the same size builds on it.
  // (The desktop's own storage may already carry the new size: the record knows the last.)
  const bool same = rec->PresentWidth == width && rec->PresentHeight == height && rec->LastPresent.has_value() &&
                    frame.Pixels.size() == static_cast<std::size_t>(width) * height * 4;
  frame.Damage.clear();
  if (same)
    for (const TRect& r : damage) {
      // In a 100 x 50 picture, damage (90, 40, 120, 60) is cut to (90, 40, 100, 50); damage wholly
      // outside is dropped.
      const TRect cut = IntersectRects(r, whole);
      if (!IsEmptyRect(cut)) frame.Damage.push_back(cut);
    }
  // This tests the caller's list, not the cut one: damage that was given but lies wholly outside
  // leaves nothing to write, and the unchanged picture is still presented.
  if (!same || damage.empty()) frame.Damage.assign(1, whole);
  frame.Width = width;
  frame.Height = height;
  frame.Scale = scale;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // Only a frame larger than any before grows (and zeroes) the buffer.
  frame.Pixels.resize(rowBytes * height);
  if (!fill(frame.Pixels.data(), rowBytes, frame.Damage)) {
    // Part of the storage may be written: it holds no picture to build on.
    rec->PresentWidth = rec->PresentHeight = 0;
    return false;
  }
  // Only the rectangles just filled are scaled, since the rest of the buffer got its alpha in an
  // earlier frame. Scaling it again would fade it further: at alpha 128 a byte of 200 becomes 100,
  // and a second pass would make it 50.
  if (constantAlpha != 255)
    for (const TRect& r : frame.Damage)
      for (int y = r.Top; y < r.Bottom; ++y)
        ApplyConstantAlpha(frame.Pixels.data() + rowBytes * y + static_cast<std::size_t>(r.Left) * 4,
                           static_cast<std::size_t>(r.Width()) * 4, constantAlpha);

  return PaceAndShow(wnd, *rec, width, height, scale, [&] { return desktop.PresentLayered(wnd, frame); });
}

bool UpdateLayeredWindowStraight(HWND wnd, const std::uint8_t* straight, std::size_t stride, int width, int height,
                                 std::uint8_t constantAlpha, double scale, std::span<const TRect> damage) {
  if (!straight || width <= 0 || stride < static_cast<std::size_t>(width) * 4) return false;
  scale = SaneScale(scale);
  WindowRecord* rec = LayeredRecord(wnd, width, height);
  if (!rec) return false;
  Desktop& desktop = WindowSystem::Current().desktop();

  const TRect whole{0, 0, width, height};
  std::vector<TRect>& cut = rec->Frame.Damage;  // kept: frames of an animation reuse it
  cut.clear();
  for (const TRect& r : damage) {
    const TRect part = IntersectRects(r, whole);
    if (!IsEmptyRect(part)) cut.push_back(part);
  }
  if (damage.empty()) cut.assign(1, whole);
  StraightFrame frame;
  frame.Pixels = straight;
  frame.Stride = stride;
  frame.Width = width;
  frame.Height = height;
  frame.Scale = scale;
  frame.ConstantAlpha = constantAlpha;
  // When the size differs, the cut list is not widened to the whole picture as in
  // UpdateLayeredWindowInPlace; Builds tells the desktop instead whether an earlier picture of
  // this size was presented.
  frame.Builds = rec->PresentWidth == width && rec->PresentHeight == height && rec->LastPresent.has_value();
  frame.Damage = cut;
  switch (desktop.WriteLayeredStraight(wnd, frame)) {
    case StraightWrite::Written:
      return PaceAndShow(wnd, *rec, width, height, scale, [&] { return desktop.PresentWritten(wnd); });
    case StraightWrite::ElsewhereWhole:
      // Zeroed sizes make the fallback below treat the storage as holding no earlier picture, so
      // it converts everything. Plain Elsewhere keeps them, and the damage alone may be enough.
      rec->PresentWidth = rec->PresentHeight = 0;
      break;
    case StraightWrite::Elsewhere:
      break;
  }
  // The caller's damage goes on, not cut: cut is the record's own list, which the callee may clear
  // before it reads its argument.
  return UpdateLayeredWindowInPlace(
      wnd, width, height, constantAlpha, scale, damage,
      [&](std::uint8_t* pixels, std::size_t rowStride, std::span<const TRect> rects) {
        for (const TRect& r : rects) {
          const std::size_t at = static_cast<std::size_t>(r.Left) * 4;
          for (int y = r.Top; y < r.Bottom; ++y)
            graphics::PremultiplyRow(reinterpret_cast<const std::uint32_t*>(straight + stride * y + at),
                                     reinterpret_cast<std::uint32_t*>(pixels + rowStride * y + at), r.Width());
        }
        return true;
      });
}

}  // namespace platform
