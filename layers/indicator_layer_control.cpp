/*
 * Builds the class record beneath the image control's, with no published properties and, unlike
 * TImageLayerControl, without marking it creatable.
 */
#include "layers/indicator_layer_control.h"

#include "platform/components/class_info.h"

namespace layers {

const platform::ClassInfo& TIndicatorLayerControl::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TIndicatorLayerControl>("TIndicatorLayerControl", &TCustomImageLayerControl::StaticClass())
          .Build();
  return info;
}

}  // namespace layers
