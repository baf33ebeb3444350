#pragma once
// A drawing surface on an image (straight alpha) or on a device bitmap (premultiplied).
// It starts with source-over compositing, the default filter and the default text hint.
// Drawing on a surface whose target has no pixels fails with InvalidParameter.
#include <cstdint>
#include <string_view>

#include "platform/graphics/device_bitmap32.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/graphics/image_attributes.h"
#include "platform/graphics/pixel_kernels.h"
#include "platform/graphics/rect_f.h"
#include "platform/graphics/solid_brush.h"
#include "platform/graphics/status.h"
#include "platform/graphics/string_format.h"
#include "platform/graphics/text_rendering_hint.h"

namespace platform::graphics {

class Graphics {
 public:
  explicit Graphics(Image& target) : m_image(&target) {}
  explicit Graphics(DeviceBitmap32& target) : m_device(&target) {}
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status SetCompositingMode(CompositingMode mode);
  // A value outside Default..HighQualityBicubic (Invalid included) answers InvalidParameter
  // and leaves the surface drawing with the default filter.
  Status SetInterpolationMode(InterpolationMode mode);
  Status SetTextRenderingHint(TextRenderingHint hint);
  // Every draw changes only the target's pixels inside (x, y, w, h), each exactly as a draw
  // without the clip would have made it (scaled draws keep their sampling phase). A clip
  // outside the target draws nothing.
  void SetClip(int x, int y, int w, int h);
  CompositingMode GetCompositingMode() const { return m_compositing; }
  InterpolationMode GetInterpolationMode() const { return m_interpolation; }
  TextRenderingHint GetTextRenderingHint() const { return m_textHint; }

  // Draws the (sx, sy, sw, sh) part of `image` scaled into (dx, dy, dw, dh), in pixels.
  // Destination pixels outside the target are clipped. A source rectangle partly outside
  // `image` is cut to it (the destination shrinks in proportion); one wholly outside, or a
  // side of 0 or less, draws nothing and answers InvalidParameter. `image` may be the
  // target itself. `attributes` may be null.
  Status DrawImageRectRect(const Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                           int sh, Unit unit = Unit::Pixel, const ImageAttributes* attributes = nullptr);

  // Draws `text` in `layout` with the brush's colour, source-over. `format` null: the
  // default format (near, near, wrapping, clipped).
  Status DrawString(std::u16string_view text, const Font& font, const RectF& layout,
                    const StringFormat* format, const SolidBrush& brush);

 private:
  int TargetWidth() const;
  int TargetHeight() const;
  bool TargetEmpty() const;
  PixelView TargetView();
  // Draws a straight-alpha source onto the target through the kernels, converting at the
  // edges when the target is premultiplied.
  Status Compose(ConstPixelView source, PixelRect sourceRect, PixelRect destRect, CompositingMode mode,
                 InterpolationMode filter, std::uint8_t alpha);

  Image* m_image = nullptr;
  DeviceBitmap32* m_device = nullptr;
  bool m_clipped = false;
  PixelRect m_clip;
  CompositingMode m_compositing = CompositingMode::SourceOver;
  InterpolationMode m_interpolation = InterpolationMode::Default;
  TextRenderingHint m_textHint = TextRenderingHint::SystemDefault;
};

}  // namespace platform::graphics
