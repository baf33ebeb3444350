#pragma once
// Where a layer form's window goes in the work area of its monitor.
#include <cstdint>

#include "platform/windows/messages.h"

namespace layers {

enum TFormState : std::uint8_t {
  fsLeft,
  fsLeftTop,
  fsTop,
  fsTopRight,
  fsRight,
  fsRightBottom,
  fsBottom,
  fsBottomLeft,
  fsCenter,
  fsDefault,
};

// The top-left corner of a Width x Height window placed by `State` in `WorkArea`; fsDefault
// (and any value past it) answers `Remembered`. Halves truncate toward zero.
platform::TPoint FormStatePosition(TFormState State, const platform::TRect& WorkArea, int Width, int Height,
                                   platform::TPoint Remembered);

}  // namespace layers
