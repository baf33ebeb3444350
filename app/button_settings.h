#pragma once
// The settings of one dock button: a plain value, copied whole.
#include <cstdint>

#include "platform/runtime/short_string.h"

namespace layers {
class TStretchButtonLayerControl;
}

namespace app {

struct TButtonSettings {
  layers::TStretchButtonLayerControl* Control = nullptr;  // the zoom button it drives; not owned
  float Normal_state = 0;
  float Elevated_state = 0;
  float Raised_state = 0;
  std::int32_t Effect_count_step = 0;
  std::int32_t Interpolation_Style = 0;
  platform::ShortString<255> Command;
  platform::ShortString<255> Picture;
  platform::ShortString<255> Hint;
};

inline constexpr int ButtonCount = 6;

}  // namespace app
