/*
 * Adapts the imaging routines to the benchmarks' plain pixel pictures. Load copies a Picture into
 * a TBitmap32 and Read copies one back, row by row under a lock. OursScaler keeps its source
 * loaded and scales into a new bitmap on each call. OursFrame loads the layers once; Compose then
 * clears, blends and converts into the dib that Result copies out.
 */
#include "ours.h"

#include <cstring>

#include "frame_scene.h"
#include "imaging/bitmap32.h"
#include "imaging/raster.h"
#include "imaging/stretch.h"
#include "platform/graphics/device_bitmap32.h"

namespace bench {

namespace gfx = platform::graphics;

namespace {

// When the lock fails, the picture comes back with the right size but no copied pixels.
Picture Read(imaging::TBitmap32& bitmap) {
  Picture p(bitmap.Width(), bitmap.Height());
  gfx::BitmapData data;
  if (bitmap.Image().LockBits(gfx::ImageLockMode::Read, &data) != gfx::Status::Ok) return p;
  // Rows are copied one at a time because Stride is the bitmap's own and need not equal width * 4.
  for (int y = 0; y < p.height; ++y) std::memcpy(p.px.data() + y * p.width, data.Scan0 + y * data.Stride, p.width * 4);
  bitmap.Image().UnlockBits(&data);
  return p;
}

}  // namespace

struct OursScaler::Holder {
  imaging::TBitmap32 bitmap;
};

OursScaler::OursScaler(const Picture& source) : m_source(std::make_unique<Holder>()) { Load(m_source->bitmap, source); }
OursScaler::~OursScaler() = default;

void OursScaler::Scale(int width, int height, int mode, Picture* out) const {
  imaging::TBitmap32 dest;  // a fresh holder, as a zoom step uses
  // Shifts the range -1 .. 7 to 0 .. 8 for the enumeration.
  imaging::StretchBitmap32(m_source->bitmap, dest, width, height, static_cast<imaging::TInterpolationStyle>(mode + 1));
  if (out) *out = Read(dest);
}

struct OursFrame::State {
  // Only a reference: the scene has to outlive the frame, since Compose reads positions and alphas
  // from it.
  const FrameScene& scene;
  std::vector<std::unique_ptr<imaging::TBitmap32>> pictures;
  imaging::TBitmap32 surface;
  gfx::DeviceBitmap32 dib;
  explicit State(const FrameScene& s) : scene(s) {}
};

OursFrame::OursFrame(const FrameScene& scene) : m_state(std::make_unique<State>(scene)) {
  for (const Placed& l : scene.layers) {
    m_state->pictures.push_back(std::make_unique<imaging::TBitmap32>());
    Load(*m_state->pictures.back(), l.picture);
  }
  m_state->surface.SetSize(scene.width, scene.height);
}

OursFrame::~OursFrame() = default;

void OursFrame::Compose() {
  State& s = *m_state;
  // Clears what the previous call left, or each frame would blend onto the last.
  imaging::FillColorA32(s.surface, 0, 0);
  for (std::size_t i = 0; i < s.scene.layers.size(); ++i) {
    const Placed& l = s.scene.layers[i];
    const platform::TRect src{0, 0, l.picture.width, l.picture.height};
    const platform::TRect dst{l.x, l.y, l.x + l.picture.width, l.y + l.picture.height};
    if (l.alpha == 255)
      imaging::DrawAlphaBlend32(*s.pictures[i], s.surface, src, dst);
    else
      imaging::DrawAlphaBlend32(*s.pictures[i], s.surface, src, dst, static_cast<std::uint8_t>(l.alpha));
  }
  imaging::Clone32(s.surface, s.dib);
}

Picture OursFrame::Result() const {
  Picture p(m_state->dib.Width(), m_state->dib.Height());
  if (m_state->dib.Data()) std::memcpy(p.px.data(), m_state->dib.Data(), p.px.size() * 4);
  return p;
}

void Load(imaging::TBitmap32& bitmap, const Picture& p) {
  bitmap.SetSize(p.width, p.height);
  gfx::BitmapData data;
  bitmap.Image().LockBits(gfx::ImageLockMode::Write, &data);
  for (int y = 0; y < p.height; ++y) std::memcpy(data.Scan0 + y * data.Stride, p.px.data() + y * p.width, p.width * 4);
  bitmap.Image().UnlockBits(&data);
}

}  // namespace bench
