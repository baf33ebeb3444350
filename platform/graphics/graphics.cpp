/*
 * Draws images and text onto either a straight-alpha image or a premultiplied device bitmap. Both
 * draw calls check their input, prepare a straight-alpha source and hand it to Compose, which
 * applies the clip and runs the pixel kernels. For a device bitmap Compose also converts the
 * covered pixels to straight alpha and back. Two scratch buffers per thread carry the temporaries:
 * buffer 0 holds a prepared source and buffer 1 the unpremultiplied target, and since one draw may
 * need both at once they must not be swapped or shared.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/text_coverage_p.h"

namespace platform::graphics {
namespace {

// Scratch pixels for the draws that need a temporary (premultiplied targets, colour
// matrices, a source that is its own target); kept between calls so that a steady frame
// rate allocates nothing.
std::vector<std::uint32_t>& Scratch(int which) {
  static thread_local std::array<std::vector<std::uint32_t>, 2> buffers;
  return buffers[which];
}

// The view points into the vector, so asking for the same buffer again can invalidate it. Pixels
// left from earlier draws are not cleared; whoever reads the view must have written it first.
PixelView ScratchView(int which, int width, int height) {
  auto& v = Scratch(which);
  v.resize(static_cast<std::size_t>(width) * height);
  return PixelView{reinterpret_cast<std::uint8_t*>(v.data()), width, height, width * 4};
}

Status FromDraw(DrawStatus s) {
  switch (s) {
    case DrawStatus::Ok: return Status::Ok;
    case DrawStatus::OutOfMemory: return Status::OutOfMemory;
    case DrawStatus::InvalidParameter:
    case DrawStatus::SourceOutside: break;
  }
  return Status::InvalidParameter;
}

// Premultiplied pixels back to straight ones, with one reciprocal per alpha value.
void Unpremultiply(ConstPixelView source, PixelView dest) {
  // Reciprocals in 16.16 fixed point: alpha 128 gives 130560, so a stored 64 becomes (64 * 130560
  // + 32768) >> 16 = 128. Entry 0 stays 0, which turns fully transparent pixels black without a
  // division by zero. The largest product, 255 * 16711680 plus the rounding term, still fits 32
  // bits.
  static const std::array<std::uint32_t, 256> kRecip = [] {
    std::array<std::uint32_t, 256> t{};
    for (int a = 1; a < 256; ++a) t[a] = static_cast<std::uint32_t>((255u * 65536u + a / 2) / a);
    return t;
  }();
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* s = source.data + static_cast<std::ptrdiff_t>(y) * source.stride;
    std::uint8_t* d = dest.data + static_cast<std::ptrdiff_t>(y) * dest.stride;
    for (int x = 0; x < source.width; ++x) {
      // A channel above its alpha is not valid premultiplied data and would exceed 255, hence the
      // min below.
      const std::uint32_t a = s[4 * x + 3], r = kRecip[a];
      for (int c = 0; c < 3; ++c)
        d[4 * x + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (s[4 * x + c] * r + 32768) >> 16));
      d[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
}

// Keeps the parent's stride and checks no bounds: callers cut the rectangle to the view first.
PixelView SubView(PixelView v, int x, int y, int w, int h) {
  return PixelView{v.data + static_cast<std::ptrdiff_t>(y) * v.stride + 4 * x, w, h, v.stride};
}

// (R, G, B, A, 1) / 255 times the matrix, clamped, for every pixel of a straight view.
void ApplyMatrix(const ColorMatrix& cm, ConstPixelView source, PixelView dest) {
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* s = source.data + static_cast<std::ptrdiff_t>(y) * source.stride;
    std::uint8_t* d = dest.data + static_cast<std::ptrdiff_t>(y) * dest.stride;
    for (int x = 0; x < source.width; ++x) {
      // Pixels lie in memory as B, G, R, A while the matrix expects R, G, B, A, so the indices are
      // swapped here and again on writing.
      const float in[5] = {s[4 * x + 2] / 255.0f, s[4 * x + 1] / 255.0f, s[4 * x + 0] / 255.0f,
                           s[4 * x + 3] / 255.0f, 1.0f};
      float out[4];
      for (int j = 0; j < 4; ++j) {
        float v = 0;
        // The pixel is a row vector, so row 4 of the matrix is a constant offset: m[4][0] = 0.5
        // lifts a red of 0 to 128.
        for (int i = 0; i < 5; ++i) v += in[i] * cm.m[i][j];
        out[j] = std::clamp(v, 0.0f, 1.0f);
      }
      d[4 * x + 2] = static_cast<std::uint8_t>(std::lround(out[0] * 255.0f));
      d[4 * x + 1] = static_cast<std::uint8_t>(std::lround(out[1] * 255.0f));
      d[4 * x + 0] = static_cast<std::uint8_t>(std::lround(out[2] * 255.0f));
      d[4 * x + 3] = static_cast<std::uint8_t>(std::lround(out[3] * 255.0f));
    }
  }
}

// Cuts [start, start + length) to [0, limit); false when nothing is left.
bool Cut(std::int64_t& start, std::int64_t& length, std::int64_t limit) {
  // With limit 10, start -5 and length 20 become 0 and 10. When nothing is left both arguments
  // keep their old values. The 64-bit sum cannot overflow for values that came from ints.
  const std::int64_t a = std::max<std::int64_t>(start, 0);
  const std::int64_t b = std::min<std::int64_t>(start + length, limit);
  if (b <= a) return false;
  start = a;
  length = b - a;
  return true;
}

}  // namespace

// A refused value leaves the current mode in place.
Status Graphics::SetCompositingMode(CompositingMode mode) {
  if (mode != CompositingMode::SourceOver && mode != CompositingMode::SourceCopy)
    return Status::InvalidParameter;
  m_compositing = mode;
  return Status::Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  const int v = static_cast<int>(mode);
  if (v < static_cast<int>(InterpolationMode::Default) ||
      v > static_cast<int>(InterpolationMode::HighQualityBicubic)) {
    // Unlike the other setters, a refused value here also resets the mode to Default.
    m_interpolation = InterpolationMode::Default;
    return Status::InvalidParameter;
  }
  m_interpolation = mode;
  return Status::Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  const int v = static_cast<int>(hint);
  if (v < 0 || v > static_cast<int>(TextRenderingHint::ClearTypeGridFit)) return Status::InvalidParameter;
  m_textHint = hint;
  return Status::Ok;
}

// The image wins when there is one; otherwise m_device is dereferenced unchecked, so one of the
// two must be set.
int Graphics::TargetWidth() const { return m_image ? m_image->Width() : m_device->Width(); }
int Graphics::TargetHeight() const { return m_image ? m_image->Height() : m_device->Height(); }
bool Graphics::TargetEmpty() const { return m_image ? m_image->Empty() : m_device->Empty(); }

PixelView Graphics::TargetView() {
  if (m_image) return PixelView{m_image->Bits(), m_image->Width(), m_image->Height(), m_image->Stride()};
  return PixelView{m_device->Data(), m_device->Width(), m_device->Height(), m_device->Stride()};
}

// Stored as given, even if empty or outside the target; Compose cuts it at each draw.
void Graphics::SetClip(int x, int y, int w, int h) {
  m_clipped = true;
  m_clip = PixelRect{x, y, w, h};
}

// Expects straight-alpha source pixels. A destination wholly outside the clip or the target is a
// success that draws nothing, not an error.
Status Graphics::Compose(ConstPixelView source, PixelRect sourceRect, PixelRect destRect,
                         CompositingMode mode, InterpolationMode filter, std::uint8_t alpha) {
  PixelView target = TargetView();
  if (m_clipped) {
    // The target narrows to the clip and the destination moves with it: every pixel inside
    // is computed from the same place of the source as without the clip.
    std::int64_t x = m_clip.x, w = m_clip.width, y = m_clip.y, h = m_clip.height;
    if (w <= 0 || h <= 0 || !Cut(x, w, target.width) || !Cut(y, h, target.height)) return Status::Ok;
    target = SubView(target, int(x), int(y), int(w), int(h));
    const auto shift = [](int v, std::int64_t by) {
      // The difference of two ints may not fit an int, so it is taken in 64 bits and clamped.
      return int(std::clamp<std::int64_t>(std::int64_t{v} - by, INT32_MIN, INT32_MAX));
    };
    destRect.x = shift(destRect.x, x);
    destRect.y = shift(destRect.y, y);
  }
  if (m_image) return FromDraw(DrawPixels(source, sourceRect, target, destRect, filter, mode, alpha));

  // A premultiplied target: the kernels work on straight pixels, so the covered part is
  // converted around the draw. Unscaled opaque copies convert straight from the source.
  std::int64_t cx = destRect.x, cy = destRect.y, cw = destRect.width, ch = destRect.height;
  // Has to come before Cut, which answers false both for an empty rectangle, an error here, and
  // for one that is merely off the target.
  if (destRect.width <= 0 || destRect.height <= 0 || sourceRect.width <= 0 || sourceRect.height <= 0)
    return Status::InvalidParameter;
  if (!Cut(cx, cw, target.width) || !Cut(cy, ch, target.height)) return Status::Ok;
  PixelView covered = SubView(target, int(cx), int(cy), int(cw), int(ch));
  // An unscaled opaque copy needs neither filtering nor the old target pixels, so it skips the
  // scratch buffer. It also skips DrawPixels, which is why the source bounds are checked here.
  if (mode == CompositingMode::SourceCopy && alpha == 255 && sourceRect.width == destRect.width &&
      sourceRect.height == destRect.height) {
    if (sourceRect.x < 0 || sourceRect.y < 0 || sourceRect.x + sourceRect.width > source.width ||
        sourceRect.y + sourceRect.height > source.height)
      return Status::InvalidParameter;
    // The source start moves as far as the cut moved the destination: with destRect.x = -3, cx is
    // 0 and reading begins 3 columns further in.
    const ConstPixelView part(source.data + static_cast<std::ptrdiff_t>(sourceRect.y + (cy - destRect.y)) * source.stride +
                                  4 * (sourceRect.x + (cx - destRect.x)),
                              int(cw), int(ch), source.stride);
    return PremultiplyPixels(part, covered) ? Status::Ok : Status::InvalidParameter;
  }
  // Buffer 1, because the source may already be living in buffer 0.
  PixelView straight = ScratchView(1, int(cw), int(ch));
  // SourceOver blends with what is already there, so the old pixels must be brought in first.
  if (mode == CompositingMode::SourceOver) Unpremultiply(covered, straight);
  // The rectangle keeps its full size and may start at a negative position in the scratch view, so
  // that scaling matches the uncut draw.
  const PixelRect shifted{destRect.x - int(cx), destRect.y - int(cy), destRect.width, destRect.height};
  const DrawStatus drawn = DrawPixels(source, sourceRect, straight, shifted, filter, mode, alpha);
  if (drawn != DrawStatus::Ok) return FromDraw(drawn);
  return PremultiplyPixels(straight, covered) ? Status::Ok : Status::InvalidParameter;
}

// Validates, cuts the source to the image, settles the alpha, copies the source if needed, then
// composes with the modes set on this object.
Status Graphics::DrawImageRectRect(const Image& image, int dx, int dy, int dw, int dh, int sx, int sy,
                                   int sw, int sh, Unit unit, const ImageAttributes* attributes) {
  if (unit != Unit::Pixel || TargetEmpty() || image.Empty()) return Status::InvalidParameter;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return Status::InvalidParameter;
  if (image.Locked() || (m_image && m_image->Locked())) return Status::WrongState;

  // Cut the source rectangle to the image; the destination shrinks by the same share.
  std::int64_t csx = sx, csw = sw, csy = sy, csh = sh;
  // A source rectangle wholly off the image is an error, whereas a destination off the target is
  // not.
  if (!Cut(csx, csw, image.Width()) || !Cut(csy, csh, image.Height())) return Status::InvalidParameter;
  std::int64_t ndx = dx, ndy = dy, ndw = dw, ndh = dh;
  if (csw != sw || csx != sx) {
    const double scale = double(dw) / sw;
    // Both edges are rounded, not the width, so an uncut edge stays put. With sx = -20, sw = 100
    // and dw = 50, on an image at least 80 wide, the cut keeps 80 columns from 0: x0 = dx + 10, x1
    // = dx + 50, width 40.
    const std::int64_t x0 = dx + std::llround((csx - sx) * scale);
    const std::int64_t x1 = dx + std::llround((csx + csw - sx) * scale);
    ndx = x0;
    ndw = x1 - x0;
  }
  if (csh != sh || csy != sy) {
    const double scale = double(dh) / sh;
    const std::int64_t y0 = dy + std::llround((csy - sy) * scale);
    const std::int64_t y1 = dy + std::llround((csy + csh - sy) * scale);
    ndy = y0;
    ndh = y1 - y0;
  }
  // A thin remainder can round to no pixels at all, which counts as drawn.
  if (ndw <= 0 || ndh <= 0) return Status::Ok;

  int alpha = 255;
  // A result of 0..255 goes to the kernels as a plain opacity; a negative one sends the pixels
  // through the whole matrix below.
  if (attributes && attributes->HasMatrix()) alpha = attributes->ConstantAlpha();
  if (alpha == 0) return Status::Ok;

  ConstPixelView source(image.Bits(), image.Width(), image.Height(), image.Stride());
  PixelRect sourceRect{int(csx), int(csy), int(csw), int(csh)};
  const bool self = m_image == &image;
  if (alpha < 0 || self) {
    // Work on a copy of the source part: the matrix changes it, or the target overwrites it.
    PixelView copy = ScratchView(0, sourceRect.width, sourceRect.height);
    const ConstPixelView part(source.data + static_cast<std::ptrdiff_t>(csy) * source.stride + 4 * csx,
                              sourceRect.width, sourceRect.height, source.stride);
    if (alpha < 0) {
      ApplyMatrix(attributes->Matrix(), part, copy);
      // The matrix has already set each pixel's alpha, so no further opacity applies.
      alpha = 255;
    } else {
      for (int y = 0; y < part.height; ++y)
        std::memcpy(copy.data + static_cast<std::ptrdiff_t>(y) * copy.stride,
                    part.data + static_cast<std::ptrdiff_t>(y) * part.stride, std::size_t(part.width) * 4);
    }
    source = copy;
    // The copy holds just the cut part, so its rectangle starts again at 0, 0.
    sourceRect = PixelRect{0, 0, copy.width, copy.height};
  }
  return Compose(source, sourceRect, PixelRect{int(ndx), int(ndy), int(ndw), int(ndh)}, m_compositing,
                 m_interpolation, static_cast<std::uint8_t>(alpha));
}

// Text is blended with SourceOver whatever compositing mode is set, since copying would overwrite
// the background between the glyphs.
Status Graphics::DrawString(std::u16string_view text, const Font& font, const RectF& layout,
                            const StringFormat* format, const SolidBrush& brush) {
  if (TargetEmpty()) return Status::InvalidParameter;
  if (font.GetLastStatus() != Status::Ok) return font.GetLastStatus();
  if (!std::isfinite(layout.X) || !std::isfinite(layout.Y) || !std::isfinite(layout.Width) ||
      !std::isfinite(layout.Height))
    return Status::InvalidParameter;
  const StringFormat plain;
  CoverageMask mask;
  if (!RenderTextCoverage(text, font, layout, format ? *format : plain, m_textHint, TargetWidth(),
                          TargetHeight(), mask))
    return Status::GenericError;
  const std::uint32_t brushAlpha = brush.Color >> 24;
  // Nothing visible to draw is a success.
  if (mask.width == 0 || mask.height == 0 || brushAlpha == 0) return Status::Ok;

  // The glyphs as a straight-alpha picture of the brush colour, blended by the kernels.
  PixelView glyphs = ScratchView(0, mask.width, mask.height);
  const std::uint32_t rgb = brush.Color & 0x00FFFFFFu;
  for (int y = 0; y < mask.height; ++y) {
    const std::uint8_t* m = mask.bytes.data() + static_cast<std::size_t>(y) * mask.stride;
    // Writing whole 32-bit values gives B, G, R, A bytes on a little-endian machine, the order the
    // views use.
    auto* d = reinterpret_cast<std::uint32_t*>(glyphs.data + static_cast<std::ptrdiff_t>(y) * glyphs.stride);
    for (int x = 0; x < mask.width; ++x) {
      // Divides coverage times brush alpha by 255 with rounding and no division: 255 * 128 gives
      // (32640 + 128) * 257 >> 16 = 128. The colour is left unscaled because the kernels take
      // straight alpha.
      const std::uint32_t a = (m[x] * brushAlpha + 0x80) * 0x101 >> 16;
      d[x] = (a << 24) | rgb;
    }
  }
  return Compose(glyphs, PixelRect{0, 0, mask.width, mask.height},
                 PixelRect{mask.x, mask.y, mask.width, mask.height}, CompositingMode::SourceOver,
                 InterpolationMode::Default, 255);
}

}  // namespace platform::graphics
