#pragma once
// Glyph coverage of a laid-out text, rasterised by Qt into an 8-bit mask.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/rect_f.h"
#include "platform/graphics/string_format.h"
#include "platform/graphics/text_rendering_hint.h"

namespace platform::graphics {

struct CoverageMask {
  int x = 0, y = 0, width = 0, height = 0;  // in target pixels
  int stride = 0;
  std::vector<std::uint8_t> bytes;          // 0..255 a pixel
};

// Lays out `text` in `layout` and rasterises the part of it that falls inside
// (0, 0, targetWidth, targetHeight) (and inside `layout` unless the format says NoClip).
// False when the GUI side of Qt is not available.
bool RenderTextCoverage(std::u16string_view text, const Font& font, const RectF& layout,
                        const StringFormat& format, TextRenderingHint hint, int targetWidth,
                        int targetHeight, CoverageMask& mask);

}  // namespace platform::graphics
