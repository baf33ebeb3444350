/*
 * Publishes and checks the fade settings of an image control and turns style and coherence into
 * the fade function to use. Only a new picture index makes the parent start a run.
 */
#include "layers/effect_image.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace layers {

const platform::ClassInfo& TEffectImage::StaticClass() {
  using C = TEffectImage;
  // No declared defaults: every setting is always stored.
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TEffectImage", &TEffectPersistent::StaticClass())
          .Boolean("Effect", &C::Effect, &C::SetEffect)
          .Boolean("EffectCoherently", &C::EffectCoherently, &C::SetEffectCoherently)
          .Enumeration("EffectStyle", &C::EffectStyle, &C::SetEffectStyle, {"efLine", "efSin", "efCos"})
          .Integer("EffectStep", &C::EffectStep, &C::SetEffectStep)
          .Integer("Image", &C::Image, &C::SetImage)
          .Build();
  return info;
}

void TEffectImage::SetEffectStep(std::uint8_t Value) {
  if (Value == FEffectStep) return;
  // A step of 0 would never advance the phase. The stored value starts at 1 and Assign copies from
  // another such object, so 0 never slips through the equality test above.
  if (Value == 0) throw platform::Exception("The value can not be less than 1");
  FEffectStep = Value;
}

void TEffectImage::SetImage(TLayerImageIndex Value) {
  if (platform::SetField(FImage, Value)) Parent()->StartEffect();
}

void TEffectImage::Assign(const platform::TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TEffectImage*>(Source)) {
    FEffect = other->FEffect;
    FEffectCoherently = other->FEffectCoherently;
    FEffectStep = other->FEffectStep;
    FEffectStyle = other->FEffectStyle;
    // Written straight to the field, so unlike SetImage this does not start a run on the parent.
    FImage = other->FImage;
  }
  TEffectPersistent::Assign(Source);
}

imaging::TFadeStep TEffectImage::Curve() const {
  // When both pictures change at once, sine and cosine share one function; efSin and efCos differ
  // only in the coherent case below.
  if (!FEffectCoherently) return FEffectStyle == efLine ? imaging::FadeLine : imaging::FadeSinCos;
  switch (FEffectStyle) {
    case efLine: return imaging::FadeLineCoherent;
    case efCos: return imaging::FadeCosCoherent;
    default: return imaging::FadeSinCoherent;
  }
}

}  // namespace layers
