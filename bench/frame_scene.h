#pragma once
// The frame the layer form composes: a 353 x 652 surface, six 125 x 125 buttons, the
// 73 x 591 panel and the 208 x 38 hint bubble (drawn with constant alpha 220).
#include "bench_pictures.h"

namespace bench {

struct Placed {
  Picture picture;
  int x = 0;
  int y = 0;
  int alpha = 255;
};

struct FrameScene {
  int width = 353;
  int height = 652;
  std::vector<Placed> layers;  // bottom to top
};

FrameScene MakeFrameScene();

}  // namespace bench
