#pragma once
// Our side of each row: the routine the product calls.
#include "bench_pictures.h"

namespace bench {

// The whole source scaled into a fresh width x height picture with interpolation mode
// `mode` (the imaging service's value, -1 .. 7), as a zoom button scales its picture.
// When `out` is not null it receives the result.
void OursScale(const Picture& source, int width, int height, int mode, Picture* out);

struct FrameScene;
// One composed frame of the layer form, ending in the premultiplied bitmap in `dib`.
void OursFrame(const FrameScene& scene, Picture& surface, Picture& dib);

}  // namespace bench
