#include "layers/custom_button_layer_control.h"

#include <cstdint>

#include "imaging/raster.h"
#include "layers/layer_form.h"
#include "platform/windows/rect_math.h"

namespace layers {

const platform::ClassInfo& TCustomButtonLayerControl::StaticClass() {
  using C = TCustomButtonLayerControl;
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TCustomButtonLayerControl", &TCustomLayerControl::StaticClass())
          .Integer("DownSize", &C::DownSize, &C::SetDownSize, 2)
          .Enumeration("DownStyle", &C::DownStyle, &C::SetDownStyle, ImageStateNames(), isRightBottom)
          .Build();
  return info;
}

TCustomButtonLayerControl::TCustomButtonLayerControl(platform::TComponent* AOwner) : TCustomLayerControl(AOwner) {}

void TCustomButtonLayerControl::SetButtonState(TLayerButtonState Value) {
  if (platform::SetField(FButtonState, Value)) StartEffect();
}

void TCustomButtonLayerControl::SetDownSize(std::int32_t Value) {
  if (platform::SetField(FDownSize, Value)) StartEffect();
}

void TCustomButtonLayerControl::SetDownStyle(TImageState Value) {
  if (platform::SetField(FDownStyle, Value)) StartEffect();
}

// The run a state change starts steps the scheduler, whose mouse pump may hand messages to
// handlers that destroy this control: each hook checks it survived before going on.

void TCustomButtonLayerControl::DoMouseEnter() {
  const auto life = Life();
  SetButtonState(lbOver);
  if (!life.expired()) TCustomLayerControl::DoMouseEnter();
}

void TCustomButtonLayerControl::DoMouseLeave() {
  const auto life = Life();
  SetButtonState(lbNormal);
  if (!life.expired()) TCustomLayerControl::DoMouseLeave();
}

void TCustomButtonLayerControl::MouseDown(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) {
  const auto life = Life();
  SetButtonState(lbDown);
  if (!life.expired()) TCustomLayerControl::MouseDown(Button, Shift, X, Y);
}

void TCustomButtonLayerControl::MouseUp(platform::TMouseButton Button, platform::TShiftState Shift, int X, int Y) {
  const auto life = Life();
  SetButtonState(MouseOver() ? lbOver : lbNormal);
  if (!life.expired()) TCustomLayerControl::MouseUp(Button, Shift, X, Y);
}

void TCustomButtonLayerControl::EnabledChanged() {
  const auto life = Life();
  StartEffect();
  if (!life.expired()) TCustomLayerControl::EnabledChanged();
}

void TCustomButtonLayerControl::UpdateLayer() {
  // No designer exists, so there is no own canvas to repaint at design time.
  if (!IsDesigning()) TCustomLayerControl::UpdateLayer();
}

bool TCustomButtonLayerControl::DrawImage(const imaging::TBitmap32& Source, imaging::TBitmap32& Dest) {
  platform::TPoint shift;
  if (FButtonState == lbDown) {
    const platform::TPoint direction = ImageStatePressDirection(FDownStyle);
    // 64-bit: a stored DownSize may be anything; CalcImageRects saturates what lies beyond.
    shift = {platform::Saturated(std::int64_t{FDownSize} * direction.X),
             platform::Saturated(std::int64_t{FDownSize} * direction.Y)};
    // The press moves the picture by logical pixels.
    if (LayerForm()) shift = {platform::DeviceCoordinate(shift.X, LayerForm()->Scale()),
                              platform::DeviceCoordinate(shift.Y, LayerForm()->Scale())};
  }
  platform::TRect dest, source;
  CalcImageRects(dest, source, shift.X, shift.Y, Source);
  const platform::TRect whole{0, 0, Dest.Width(), Dest.Height()};
  const platform::TRect placed = platform::IntersectRects(dest, whole);
  const bool own = &Dest == &LayerBitmap();
  if (own && FDrawnImage == &Dest.Image() && FDrawnSize == platform::TPoint{Dest.Width(), Dest.Height()}) {
    imaging::FillColorA32(Dest, FDrawn, 0, 0);
    ReportStepArea(platform::UnionRects(FDrawn, placed));
  } else {
    imaging::FillColorA32(Dest, 0, 0);
  }
  // Drawn or not, the draw writes nowhere else.
  if (own) {
    FDrawnImage = &Dest.Image();
    FDrawnSize = {Dest.Width(), Dest.Height()};
    FDrawn = placed;
  }
  // A zoom at a size of no pixels (a factor of 0) shows nothing, which is what it drew.
  if (Source.Width() <= 0 || Source.Height() <= 0) return true;
  return imaging::DrawAlphaBlend32(Source, Dest, source, dest);
}

}  // namespace layers
