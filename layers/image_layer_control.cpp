#include "layers/image_layer_control.h"

#include <string>

#include "imaging/custom_log.h"
#include "imaging/fade_blend.h"
#include "imaging/raster.h"
#include "layers/effect_list.h"
#include "layers/effect_object.h"
#include "layers/layer_form.h"
#include "platform/components/class_info.h"

namespace layers {

const platform::ClassInfo& TCustomImageLayerControl::StaticClass() {
  using C = TCustomImageLayerControl;
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TCustomImageLayerControl", &TCustomLayerControl::StaticClass())
          .Object("Effect", &C::Effect)
          .Build();
  return info;
}

const platform::ClassInfo& TImageLayerControl::StaticClass() {
  using C = TImageLayerControl;
  using G = platform::TGraphicControl;
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TImageLayerControl", &TCustomImageLayerControl::StaticClass())
          .Creatable()
          .Boolean("DraggAble", &C::DraggAble, &C::SetDraggAble)
          .Boolean("Enabled", &G::Enabled, &G::SetEnabled, true)
          .Boolean("EnableAlpha", &C::EnableAlpha, &C::SetEnableAlpha)
          .Component<imaging::TBitmaps32List>("Images", &C::Images, &C::SetImages)
          .Enumeration("ImageState", &C::ImageState, &C::SetImageState, ImageStateNames(), isCenter)
          .Event<platform::TNotifyEvent>("OnClick", &G::OnClick)
          .Event<platform::TNotifyEvent>("OnDblClick", &G::OnDblClick)
          .Event<platform::TNotifyEvent>("OnMouseEnter", &C::OnMouseEnter)
          .Event<platform::TNotifyEvent>("OnMouseLeave", &C::OnMouseLeave)
          .Event<platform::TMouseEvent>("OnMouseDown", &G::OnMouseDown)
          .Event<platform::TMouseEvent>("OnMouseUp", &G::OnMouseUp)
          .Event<platform::TMouseMoveEvent>("OnMouseMove", &G::OnMouseMove)
          .Component<platform::TPopupMenu>("PopupMenu", &C::PopupMenu, &C::SetPopupMenu)
          .Boolean("Visible", &G::Visible, &G::SetVisible, true)
          .Build();
  return info;
}

TCustomImageLayerControl::TCustomImageLayerControl(platform::TComponent* AOwner)
    : TCustomLayerControl(AOwner), FEffect(std::make_unique<TEffectImage>(this)) {}

TCustomImageLayerControl::~TCustomImageLayerControl() = default;

void TCustomImageLayerControl::StartEffect() {
  if (!IsLoaded() && !IsDesigning()) return;
  // Before the pictures change: a run left over would go on blending from them with the phase of
  // the earlier change.
  if (LayerForm() && LayerForm()->EffectList()) LayerForm()->EffectList()->FreeEffect(this);

  // LayerBitmap may hold a half-finished fade: the new change starts from exactly that.
  FEffect->OldPicture().Assign(&LayerBitmap());
  // Both values are fixed here for the whole run; DoPaintEffect looks at this Animated copy, not
  // at the Effect() setting.
  FEffect->ImageIndex = FEffect->Image();
  FEffect->Animated = FEffect->Effect();

  imaging::TBitmap32& picture = FEffect->NewPicture();
  const platform::TRect device = DeviceBounds();
  picture.SetSize(device.Width(), device.Height());
  const int index = FEffect->ImageIndex;
  // With a count of 3 the indexes 0 to 2 draw a picture; -1 and 3 leave the new look transparent,
  // so the old one fades out to nothing.
  if (Images() && index >= 0 && index < Images()->Images()->Count())
    DrawImage(*Images()->GetBitmap(index), picture);
  else
    imaging::FillColorA32(picture, 0, 0);

  // Last, because the run started here paints from the two pictures and the settings prepared
  // above.
  TCustomLayerControl::StartEffect();
}

void TCustomImageLayerControl::InitEffect(TEffectObject* AEffectObject) {
  AEffectObject->WorkBitmap = std::make_unique<imaging::TBitmap32>();
  const platform::TRect device = DeviceBounds();
  AEffectObject->WorkBitmap->SetSize(device.Width(), device.Height());
  // Starts at 0, 0 because the pictures and LayerBitmap are addressed in their own pixels, not by
  // the control's place on the form.
  AEffectObject->Bounds = {0, 0, device.Width(), device.Height()};
  AEffectObject->StepFunction = FEffect->Curve();
}

bool TCustomImageLayerControl::DoPaintEffect(TEffectObject* AEffectObject) {
  // On an error the answer stays what the step had computed by then.
  bool result = false;
  imaging::Logged("TCustomImageLayerControl.DoPaintEffect ", [&] {
    TCustomLayerForm* form = LayerForm();
    if (form && form->Active() && !IsDesigning() && FEffect->Animated && AEffectObject->StepFunction) {
      std::uint8_t oldAlpha = 0, newAlpha = 0;
      result = AEffectObject->StepFunction(AEffectObject->Phase, FEffect->EffectStep(), AlphaValue(), oldAlpha,
                                           newAlpha);
      // At the size LayerBitmap has, not the control's. Where the two looks and the picture
      // share one size (every fade but the one after a resize), in one pass.
      const platform::TRect& bounds = AEffectObject->Bounds;
      const bool whole = bounds.Left == 0 && bounds.Top == 0 && bounds.Width() == LayerBitmap().Width() &&
                         bounds.Height() == LayerBitmap().Height();
      // The pixels the step changed are the frame's damage: late in a fade that is only
      // where the old look still shows under the new. A step that changed nothing keeps
      // the frame it always made.
      platform::TRect changed;
      const bool fused = whole && imaging::DrawFade32(FEffect->OldPicture(), oldAlpha, FEffect->NewPicture(), newAlpha,
                                                      LayerBitmap(), &changed);
      if (fused && !platform::IsEmptyRect(changed)) ReportStepArea(changed);
      if (!fused) {
        imaging::FillColorA32(LayerBitmap(), 0, 0);
        // 1:1 over the run's bounds; of a picture smaller than them (the old look after a
        // resize) the part it has is drawn.
        imaging::DrawAlphaBlend32(FEffect->OldPicture(), LayerBitmap(), bounds, bounds, oldAlpha);
        imaging::DrawAlphaBlend32(FEffect->NewPicture(), LayerBitmap(), bounds, bounds, newAlpha);
      }
    } else {
      LayerBitmap().Assign(&FEffect->NewPicture());
    }
    // Followers restart; one of them may destroy this control, so nothing of it is touched after.
    TCustomLayerControl::DoPaintEffect(AEffectObject);
    return true;
  });
  return result;
}

// The two pictures stay in FEffect for the next change.
void TCustomImageLayerControl::DoneEffect(TEffectObject* AEffectObject) { AEffectObject->WorkBitmap.reset(); }

}  // namespace layers
