#include "layers/stretch_button_layer_control.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "imaging/custom_log.h"
#include "imaging/stretch.h"
#include "layers/effect_list.h"
#include "layers/effect_object.h"
#include "layers/layer_form.h"
#include "platform/runtime/errors.h"

namespace layers {

// --- classes for the stored forms ---

const platform::ClassInfo& TCustomStretchButtonLayerControl::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TCustomStretchButtonLayerControl>("TCustomStretchButtonLayerControl",
                                                               &TCustomButtonLayerControl::StaticClass())
          .Object("Effect", &TCustomStretchButtonLayerControl::Effect)
          .Build();
  return info;
}

const platform::ClassInfo& TStretchButtonLayerControl::StaticClass() {
  using C = TStretchButtonLayerControl;
  // AlphaValue and LayerForm come from the layer control, DownSize and DownStyle from the
  // button, Effect from the zoom button.
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TStretchButtonLayerControl", &TCustomStretchButtonLayerControl::StaticClass())
          .Creatable()
          .Boolean("DraggAble", &C::DraggAble, &C::SetDraggAble)
          .Boolean("Enabled", &C::Enabled, &C::SetEnabled, true)
          .Boolean("EnableAlpha", &C::EnableAlpha, &C::SetEnableAlpha)
          .Component<imaging::TBitmaps32List>("Images", &C::Images, &C::SetImages)
          .Enumeration("ImageState", &C::ImageState, &C::SetImageState, ImageStateNames(), isCenter)
          .Event<platform::TNotifyEvent>("OnEffectBegin", &C::OnEffectBegin)
          .Event<platform::TNotifyEvent>("OnEffectEnd", &C::OnEffectEnd)
          .Event<platform::TNotifyEvent>("OnMouseEnter", &C::OnMouseEnter)
          .Event<platform::TNotifyEvent>("OnMouseLeave", &C::OnMouseLeave)
          .Event<platform::TMouseEvent>("OnMouseDown", &C::OnMouseDown)
          .Event<platform::TMouseEvent>("OnMouseUp", &C::OnMouseUp)
          .Event<platform::TMouseMoveEvent>("OnMouseMove", &C::OnMouseMove)
          .Component<platform::TPopupMenu>("PopupMenu", &C::PopupMenu, &C::SetPopupMenu)
          .Boolean("Visible", &C::Visible, &C::SetVisible, true)
          .Build();
  return info;
}

// --- the zoom ---

TCustomStretchButtonLayerControl::TCustomStretchButtonLayerControl(platform::TComponent* AOwner)
    : TCustomButtonLayerControl(AOwner), FEffect(std::make_unique<TStretchButton>(this)) {}

TCustomStretchButtonLayerControl::~TCustomStretchButtonLayerControl() = default;

void TCustomStretchButtonLayerControl::StartEffect() {
  if (!IsLoaded() && !IsDesigning()) return;
  if (LayerForm() && LayerForm()->EffectList()) LayerForm()->EffectList()->FreeEffect(this);
  TStretchButton& e = *FEffect;
  e.StartScale = e.CurrentScale;
  e.ImageIndex = e.Image();
  if (Enabled()) {
    switch (ButtonState()) {
      case lbDown: e.TargetScale = e.StretchDown(); break;
      case lbOver: e.TargetScale = e.StretchOver(); break;
      case lbNormal:
      default: e.TargetScale = e.StretchNormal(); break;
    }
    e.Animated = e.StartScale != e.TargetScale;
  } else {
    e.ImageIndex = e.ImageDisabled();
    e.Animated = false;
  }
  TCustomButtonLayerControl::StartEffect();
}

void TCustomStretchButtonLayerControl::InitEffect(TEffectObject* AEffectObject) {
  const TStretchButton& e = *FEffect;
  // The difference and the division in extended precision, one rounding to single at the end.
  const long double delta =
      (static_cast<long double>(e.TargetScale) - static_cast<long double>(e.StartScale)) / e.EffectCountStep();
  AEffectObject->Delta = static_cast<float>(delta);
}

void TCustomStretchButtonLayerControl::DoneEffect(TEffectObject*) {}

platform::TPoint TCustomStretchButtonLayerControl::ScaledSize(int w, int h, float Scale, TStretchDirection Direction,
                                                              double DeviceScale) {
  // The product of an integer and a single is exact in extended precision; nearbyint rounds
  // it in the default mode, to nearest with ties to even. The error names the side, not the
  // factor, which changes with every step of a zoom: the log drops a message only when it
  // repeats the one before, so a failing zoom would otherwise add a line per frame. At
  // device scale 1 the product is the same as without it.
  const auto side = [Scale, DeviceScale](int n) {
    const long double product = static_cast<long double>(n) * Scale;
    const long double v = std::nearbyint(DeviceScale == 1.0 ? product : product * DeviceScale);
    if (!(v >= 0 && v <= std::numeric_limits<int>::max()))
      throw platform::Exception("Scaled size out of range: a side of " + std::to_string(n) + " pixels");
    return static_cast<int>(v);
  };
  const auto unzoomed = [DeviceScale](int n) {
    return DeviceScale == 1.0 ? n : static_cast<int>(std::clamp<long double>(
                                        std::nearbyint(static_cast<long double>(n) * DeviceScale), 0, INT_MAX));
  };
  switch (Direction) {
    case sdVertically: return {unzoomed(w), side(h)};
    case sdHorizontally: return {side(w), unzoomed(h)};
    case sdCenter:
    default: return {side(w), side(h)};
  }
}

void TCustomStretchButtonLayerControl::PaintZoomStep(TEffectObject& Run, bool& Result) {
  TStretchButton& e = *FEffect;
  imaging::TBitmaps32List* images = Images();
  const TLayerImageIndex index = e.ImageIndex;
  if (!images || index < 0 || index >= images->Images()->Count()) {
    LayerBitmap().SetSize(0, 0);
    return;
  }
  TCustomLayerForm* form = LayerForm();
  float scale = e.TargetScale;
  if (form && form->Active() && !IsDesigning() && e.Animated) {
    // Single-precision sums, as the stepping is specified; the last step may fall a hair
    // short, and then one more lands on the target.
    Run.Position = Run.Position + Run.Delta;
    scale = e.StartScale + Run.Position;
    if (e.TargetScale - e.StartScale > 0) {
      Result = scale < e.TargetScale;
      scale = std::min(scale, e.TargetScale);
    } else {
      Result = scale > e.TargetScale;
      scale = std::max(scale, e.TargetScale);
    }
  }
  e.CurrentScale = scale;
  const imaging::TBitmap32& picture = *images->GetBitmap(index);
  // The picture's logical size times the zoom times the screen's scale, in device pixels.
  const double deviceScale = form ? form->Scale() : 1.0;
  const platform::TPoint size = ScaledSize(picture.Width(), picture.Height(), scale, e.StretchDirection(),
                                           deviceScale / picture.Density());
  // Scaled from the whole source, never from the last step's result; a size scaled before
  // is taken from the form's store.
  imaging::TBitmap32 scratch;
  const imaging::TBitmap32* scaled = &scratch;
  if (form)
    scaled = &form->ScaledPictures().Get(picture, size.X, size.Y, e.InterpolationStyle());
  else
    imaging::StretchBitmap32(picture, scratch, size.X, size.Y, e.InterpolationStyle());
  const platform::TRect device = DeviceBounds();
  LayerBitmap().SetSize(device.Width(), device.Height());
  DrawImage(*scaled, LayerBitmap());
  // At design time the own canvas would be repainted here; no designer exists.
}

bool TCustomStretchButtonLayerControl::DoPaintEffect(TEffectObject* AEffectObject) {
  bool result = false;
  imaging::Logged("TCustomStretchButtonLayerControl.DoPaintEffect ", [&] {
    PaintZoomStep(*AEffectObject, result);
    TCustomButtonLayerControl::DoPaintEffect(AEffectObject);
    return true;
  });
  return result;
}

}  // namespace layers
