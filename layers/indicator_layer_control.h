#pragma once
// An image control that only shows: a mark drawn over other controls that never takes the
// mouse, so the controls under it hover and click as if it were not there.
#include "layers/image_layer_control.h"

namespace layers {

class TIndicatorLayerControl : public TCustomImageLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using TCustomImageLayerControl::TCustomImageLayerControl;

  // Never: the point belongs to whatever lies under the mark.
  bool HitTest(TCustomLayerForm*, platform::TPoint) override { return false; }
};

}  // namespace layers
