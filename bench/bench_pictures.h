#pragma once
// Pictures the benchmarks draw: deterministic, icon-like, straight alpha, with loud colours
// hidden under fully transparent pixels so that a filter that bleeds them shows.
#include <cstdint>
#include <vector>

namespace bench {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> px;  // B, G, R, A bytes, straight alpha, rows of `width`

  Picture() = default;
  Picture(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}
  int stride() const { return width * 4; }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(px.data()); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(px.data()); }
};

// A rounded, shaded badge with a soft shadow on a transparent background.
Picture MakeIcon(int w, int h, unsigned seed);
// A translucent vertical panel with a lighter rim.
Picture MakePanel(int w, int h);
// A hint bubble: opaque body, soft edges.
Picture MakeBubble(int w, int h);
// The picture that shows colour bleeding: left half transparent with a loud hidden colour,
// right half opaque white.
Picture MakeBleedCheck(int w, int h);

// Straight <-> premultiplied as a user of a premultiplied library writes it.
void Premultiply(const std::uint32_t* src, std::uint32_t* dst, std::size_t n);
void Unpremultiply(const std::uint32_t* src, std::uint32_t* dst, std::size_t n);

// Largest tint (channel distance from white) of any visible pixel of a scaled bleed check.
int BleedTint(const Picture& scaled);

}  // namespace bench
