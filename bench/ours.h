#pragma once
// Our side of each row: the imaging routines the product calls (StretchBitmap32, and
// FillColorA32 / DrawAlphaBlend32 / Clone32 for the layer form's frame).
#include <memory>

#include "bench_pictures.h"

namespace imaging {
class TBitmap32;
}

namespace bench {

// Gives `bitmap` the size and pixels of `p`.
void Load(imaging::TBitmap32& bitmap, const Picture& p);

// The whole source scaled into a fresh width x height holder with interpolation mode
// `mode` (the imaging service's value, -1 .. 7), as a zoom button scales its picture.
// When `out` is not null it receives the result.
class OursScaler {
 public:
  explicit OursScaler(const Picture& source);
  ~OursScaler();
  void Scale(int width, int height, int mode, Picture* out) const;

 private:
  struct Holder;
  std::unique_ptr<Holder> m_source;
};

struct FrameScene;
// One composed frame of the layer form, ending in the premultiplied device bitmap.
class OursFrame {
 public:
  explicit OursFrame(const FrameScene& scene);
  ~OursFrame();
  void Compose();
  // The premultiplied result as pixels.
  Picture Result() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace bench
