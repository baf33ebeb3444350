#pragma once
// One step of a cross-fade drawn in one pass: the old look at its alpha, the new one over
// it, on a transparent picture.
#include <cstdint>

#include "imaging/bitmap32.h"
#include "platform/windows/rect_math.h"

namespace imaging {

// When Old, New and Dest have one size: Dest := New at NewAlpha over Old at OldAlpha over
// transparent black, the same pixels as clearing Dest and blending the two into it, without
// the clear and with each row read once. Answers false, with nothing done, for other sizes.
// With Changed, also the bounds of the pixels of Dest the step changed (empty when none).
bool DrawFade32(const TBitmap32& Old, std::uint8_t OldAlpha, const TBitmap32& New, std::uint8_t NewAlpha,
                TBitmap32& Dest, platform::TRect* Changed = nullptr);

}  // namespace imaging
