// The present of a zoom-step frame into the shared image: one pass that premultiplies the
// damaged rows and compares them with the image in place, against the two passes it
// replaced (premultiply into a frame-sized storage, then compare that with the image and
// copy what changed), at scale 1 and 2. Frames alternate, so each present changes pixels.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench_table.h"
#include "platform/desktop/x11_frame_presenter.h"
#include "platform/graphics/blend.h"

namespace bench {
namespace {

struct PresentScene {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> frames[2];  // straight pixels
  std::vector<platform::TRect> damage;
};

// The dock's window as a zoom step leaves it: a translucent panel strip, three opaque
// pictures with clear corners growing by a step, clear pixels elsewhere.
PresentScene MakeScene(int scale) {
  PresentScene s;
  s.width = 353 * scale;
  s.height = 652 * scale;
  for (int f = 0; f < 2; ++f) {
    std::vector<std::uint32_t>& px = s.frames[f];
    px.assign(static_cast<std::size_t>(s.width) * s.height, 0x00FFFFFFu);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < 73 * scale; ++x) px[static_cast<std::size_t>(y) * s.width + x] = 0xB4202830u;
    for (int b = 0; b < 3; ++b) {
      const int side = (118 + 4 * f) * scale, left = 13 * scale, top = (19 + 99 * (b + 1)) * scale;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const bool corner = (x < 6 * scale || x >= side - 6 * scale) && (y < 6 * scale || y >= side - 6 * scale);
          if (corner) continue;
          px[static_cast<std::size_t>(top + y) * s.width + left + x] =
              0xFF000000u | static_cast<std::uint32_t>((x * 255 / side) << 16 | (y * 255 / side) << 8 | (40 * b + f));
        }
    }
  }
  for (int b = 0; b < 3; ++b)
    s.damage.push_back({0, (19 + 99 * (b + 1)) * scale, 140 * scale, (19 + 99 * (b + 1) + 126) * scale});
  return s;
}

platform::StraightFrame Straight(const PresentScene& s, int f) {
  platform::StraightFrame frame;
  frame.Pixels = reinterpret_cast<const std::uint8_t*>(s.frames[f].data());
  frame.Stride = static_cast<std::size_t>(s.width) * 4;
  frame.Width = s.width;
  frame.Height = s.height;
  return frame;
}

struct OnePass {
  const PresentScene* scene;
  std::vector<std::uint8_t> shown;
  int next = 0;
  void Present() {
    const platform::StraightFrame frame = Straight(*scene, next);
    bool shownChanged = false;
    for (const platform::TRect& r : scene->damage) platform::x11::PremultiplyChanged(frame, shown.data(), r, &shownChanged);
    next ^= 1;
  }
};

struct TwoPasses {
  const PresentScene* scene;
  platform::LayeredFrame storage;
  std::vector<std::uint8_t> shown;
  int next = 0;
  void Present() {
    const std::vector<std::uint32_t>& src = scene->frames[next];
    for (const platform::TRect& r : scene->damage)
      for (int y = r.Top; y < r.Bottom; ++y)
        platform::graphics::PremultiplyRow(src.data() + static_cast<std::size_t>(y) * scene->width + r.Left,
                                           reinterpret_cast<std::uint32_t*>(storage.Pixels.data()) +
                                               static_cast<std::size_t>(y) * scene->width + r.Left,
                                           r.Width());
    bool shownChanged = false;
    for (const platform::TRect& r : scene->damage) platform::x11::CopyChanged(storage, shown.data(), r, &shownChanged);
    next ^= 1;
  }
};

void RegisterScale(int scale) {
  // Kept for the whole run: the measurements are registered now and run later.
  static std::deque<PresentScene> scenes;
  static std::vector<std::unique_ptr<OnePass>> ones;
  static std::vector<std::unique_ptr<TwoPasses>> twos;
  scenes.push_back(MakeScene(scale));
  const PresentScene* scene = &scenes.back();
  const std::size_t bytes = static_cast<std::size_t>(scene->width) * scene->height * 4;
  OnePass* one = ones.emplace_back(std::make_unique<OnePass>(OnePass{scene, std::vector<std::uint8_t>(bytes)})).get();
  TwoPasses* two =
      twos.emplace_back(std::make_unique<TwoPasses>(TwoPasses{scene, {}, std::vector<std::uint8_t>(bytes)})).get();
  two->storage.Width = scene->width;
  two->storage.Height = scene->height;
  two->storage.Pixels.resize(bytes);
  const std::string key = "present" + std::to_string(scale);
  AddMeasurement(key + "|ours", [one](benchmark::State& state) {
    for (auto _ : state) {
      one->Present();
      benchmark::ClobberMemory();
    }
  });
  AddMeasurement(key + "|two", [two](benchmark::State& state) {
    for (auto _ : state) {
      two->Present();
      benchmark::ClobberMemory();
    }
  });
  // Both ways must leave the same picture in the image.
  one->Present();
  two->Present();
  one->Present();
  two->Present();
  const bool same = one->shown == two->shown;
  AddRow({"present of a zoom step, 3 cells, scale " + std::to_string(scale), RowKind::Present, key + "|ours",
          {{"premultiply, then compare", key + "|two"}},
          {same ? "the same image" : "THE IMAGES DIFFER"},
          {}});
}

}  // namespace

void RegisterPresentRows() {
  RegisterScale(1);
  RegisterScale(2);
}

}  // namespace bench
