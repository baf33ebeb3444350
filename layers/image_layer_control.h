#pragma once
// A layer control that shows one picture of its image list, unscaled, anchored by
// ImageState. A change of picture (index, anchoring, bounds, list contents, layer form) either
// shows at once or fades from what the control showed to the new look: each step clears
// LayerBitmap and blends the old and the new picture into it with the two alphas the chosen
// fade curve gives for that step. The settings are the `Effect` object.
//
// A fade draws at the size LayerBitmap already has; only a change shown at once gives it the
// control's size. So a fade into a still empty LayerBitmap shows nothing, and after a
// resize the fade keeps the old size (Paint stretches it to the control).
#include <memory>

#include "layers/custom_layer_control.h"
#include "layers/effect_image.h"

namespace layers {

class TCustomImageLayerControl : public TCustomLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCustomImageLayerControl(platform::TComponent* AOwner);
  ~TCustomImageLayerControl() override;

  // Lives as long as the control.
  TEffectImage* Effect() const { return FEffect.get(); }

  // Nothing before Loaded (outside design time). Otherwise the control's unfinished run is
  // dropped without an end event, OldPicture takes what LayerBitmap shows now, NewPicture
  // the control-sized new look (transparent when there is no list or the index is outside
  // it), and a new run starts.
  void StartEffect() override;
  // The run's curve and bounds, and a transparent control-sized work bitmap.
  void InitEffect(TEffectObject* AEffectObject) override;
  // One step of the fade while the form is active and the change animates (answers whether
  // more follow); otherwise LayerBitmap becomes NewPicture in this one step. Errors are
  // logged with "TCustomImageLayerControl.DoPaintEffect " and the answer stays as it was.
  bool DoPaintEffect(TEffectObject* AEffectObject) override;
  void DoneEffect(TEffectObject* AEffectObject) override;

 private:
  std::unique_ptr<TEffectImage> FEffect;
};

// The class placed on forms; it publishes the properties for the stored forms.
class TImageLayerControl : public TCustomImageLayerControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using TCustomImageLayerControl::TCustomImageLayerControl;
};

}  // namespace layers
