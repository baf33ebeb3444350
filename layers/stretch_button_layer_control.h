#pragma once
// The zoom button: a button that shows one picture of its image list scaled by the factor of
// its state. Every change of state, factor, picture or anchoring moves the factor from where
// it stands to the new target in Effect.EffectCountStep equal steps; each step scales the
// source picture anew with the chosen filter into LayerBitmap. A disabled button shows
// Effect.ImageDisabled at the last target without animation.
#include <memory>

#include "layers/custom_button_layer_control.h"
#include "layers/stretch_button.h"

namespace layers {

class TCustomStretchButtonLayerControl : public TCustomButtonLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCustomStretchButtonLayerControl(platform::TComponent* AOwner);
  ~TCustomStretchButtonLayerControl() override;

  // The settings; live as long as the control.
  TStretchButton* Effect() const { return FEffect.get(); }

  // Outside design time nothing before Loaded. Drops the unfinished run (no end event for
  // it), takes the target of the state (or the disabled picture), then starts a run from the
  // scale the last step painted.
  void StartEffect() override;
  // Delta := (target - start) / EffectCountStep.
  void InitEffect(TEffectObject* AEffectObject) override;
  // One zoom step into LayerBitmap (empty without a picture), then the followers; true
  // while the target is not reached. Errors are logged and the step answers what it had.
  bool DoPaintEffect(TEffectObject* AEffectObject) override;
  void DoneEffect(TEffectObject* AEffectObject) override;

  // The drawn size of a w x h picture at `Scale`, in device pixels when `DeviceScale` gives
  // the device pixels per pixel of the picture (the screen's scale over the picture's
  // density): the scaled sides rounded to nearest, ties to even. Fails when a side does not
  // fit an integer.
  static platform::TPoint ScaledSize(int w, int h, float Scale, TStretchDirection Direction,
                                     double DeviceScale = 1.0);

 private:
  // Steps 1 and 2 of a zoom step; `Result` holds the answer as soon as it is known.
  void PaintZoomStep(TEffectObject& AEffectObject, bool& Result);

  std::unique_ptr<TStretchButton> FEffect;
};

// The class placed on forms; it publishes the properties for the stored forms.
class TStretchButtonLayerControl : public TCustomStretchButtonLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using TCustomStretchButtonLayerControl::TCustomStretchButtonLayerControl;
};

}  // namespace layers
