#include "ours.h"

#include <cstring>

#include "frame_scene.h"
#include "platform/graphics/pixel_kernels.h"

namespace bench {

namespace pg = platform::graphics;

namespace {

pg::ConstPixelView CView(const Picture& p) { return {p.bytes(), p.width, p.height, p.stride()}; }
pg::PixelView View(Picture& p) { return {p.bytes(), p.width, p.height, p.stride()}; }

}  // namespace

void OursScale(const Picture& source, int width, int height, int mode, Picture* out) {
  Picture dest(width, height);  // a fresh holder: transparent black
  pg::DrawPixels(CView(source), {0, 0, source.width, source.height}, View(dest), {0, 0, width, height},
                 static_cast<pg::InterpolationMode>(mode), pg::CompositingMode::SourceOver, 255);
  if (out) *out = std::move(dest);
}

void OursFrame(const FrameScene& scene, Picture& surface, Picture& dib) {
  pg::FillPixels(View(surface), 0);
  for (const Placed& l : scene.layers) {
    pg::DrawPixels(CView(l.picture), {0, 0, l.picture.width, l.picture.height}, View(surface),
                   {l.x, l.y, l.picture.width, l.picture.height}, pg::InterpolationMode::Default,
                   pg::CompositingMode::SourceOver, static_cast<std::uint8_t>(l.alpha));
  }
  pg::PremultiplyPixels(CView(surface), View(dib));
}

}  // namespace bench
