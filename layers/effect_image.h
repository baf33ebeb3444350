#pragma once
// The fade settings of an image control (published as its `Effect`): whether a change of
// picture fades, along which curve and how fast, and which picture of the control's image
// list to show.
#include <cstdint>

#include "imaging/fade_step.h"
#include "layers/effect_persistent.h"

namespace layers {

enum TEffectStyle : std::uint8_t { efLine, efSin, efCos };

class TEffectImage : public TEffectPersistent {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  using TEffectPersistent::TEffectPersistent;

  // Effect, EffectCoherently and EffectStyle are read when a change starts: setting them
  // starts nothing.
  bool Effect() const { return FEffect; }
  void SetEffect(bool Value) { FEffect = Value; }
  // True: first the new picture comes in over the old, then the old goes; false: both at once.
  bool EffectCoherently() const { return FEffectCoherently; }
  void SetEffectCoherently(bool Value) { FEffectCoherently = Value; }
  TEffectStyle EffectStyle() const { return FEffectStyle; }
  void SetEffectStyle(TEffectStyle Value) { FEffectStyle = Value; }
  // Phase advance per step, read at every step. 0 fails with "The value can not be less
  // than 1" and the value stays.
  std::uint8_t EffectStep() const { return FEffectStep; }
  void SetEffectStep(std::uint8_t Value);
  // The picture of the control's image list to show; negative: none. A change starts one.
  TLayerImageIndex Image() const { return FImage; }
  void SetImage(TLayerImageIndex Value);

  // From another TEffectImage the five settings are copied as they are (no checks, nothing
  // starts); then the TEffectPersistent part.
  void Assign(const platform::TPersistent* Source) override;

  // The curve of these settings.
  imaging::TFadeStep Curve() const;

 private:
  bool FEffect = false;
  bool FEffectCoherently = false;
  std::uint8_t FEffectStep = 1;
  TEffectStyle FEffectStyle = efSin;
  TLayerImageIndex FImage = -1;
};

}  // namespace layers
