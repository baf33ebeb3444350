/*
 * Turns a placement state into a window corner by aligning edges or centring; nothing is clamped,
 * so an oversized window sticks out.
 */
#include "layers/form_state.h"

namespace layers {

platform::TPoint FormStatePosition(TFormState State, const platform::TRect& WorkArea, int Width, int Height,
                                   platform::TPoint Remembered) {
  const int L = WorkArea.Left, T = WorkArea.Top, R = WorkArea.Right, B = WorkArea.Bottom;
  // C++ division truncates toward zero, as the placement wants for windows larger than the area.
  const int centreX = L + (WorkArea.Width() - Width) / 2;
  // With T = 0 and a height of 1040, a 301 high window gives 739 / 2 = 369; a 1045 high one gives
  // -5 / 2 = -2.
  const int centreY = T + (WorkArea.Height() - Height) / 2;
  switch (State) {
    case fsLeft: return {L, centreY};
    case fsLeftTop: return {L, T};
    case fsTop: return {centreX, T};
    case fsTopRight: return {R - Width, T};
    case fsRight: return {R - Width, centreY};
    case fsRightBottom: return {R - Width, B - Height};
    case fsBottom: return {centreX, B - Height};
    case fsBottomLeft: return {L, B - Height};
    case fsCenter: return {centreX, centreY};
    default: return Remembered;
  }
}

}  // namespace layers
