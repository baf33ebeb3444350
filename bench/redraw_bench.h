#pragma once
// One Redraw of a layer form through the product's own path: layer controls registered with
// the form, their pictures blended into the surface, the premultiplied device bitmap and the
// layered present, on the simulated desktop.
#include <memory>

#include "bench_pictures.h"

namespace bench {

struct FrameScene;

// The stack of the launcher's expanded look: the panel and six buttons, one of them
// drawn with another constant alpha.
FrameScene MakeRedrawScene();

class OursRedraw {
 public:
  explicit OursRedraw(const FrameScene& scene);
  ~OursRedraw();
  // The whole surface composed and presented anew.
  void Redraw();
  // The frame of one zoom step: three neighbouring buttons drew new pictures, the form
  // composes and presents their cells only.
  void RedrawZoomStep();
  // Only the layered update of an already converted picture of the surface's size: the
  // share of a Redraw that hands the frame to the desktop.
  void Present();
  // What the window shows after the last Redraw (premultiplied).
  Picture Shown() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace bench
