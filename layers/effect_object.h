#pragma once
// One animation run of one layer control. The control fills and reads the run's fields in
// its effect hooks (InitEffect when the run is made, DoPaintEffect for every step,
// DoneEffect when it is freed); the scheduler only uses Running and Control.
#include <cstdint>
#include <memory>

#include "imaging/bitmap32.h"
#include "platform/windows/messages.h"

namespace layers {

class TCustomLayerControl;

// A fade curve: advances Phase in place by max(Step, 1) up to its end and gives the old and
// the new picture's alpha for maximum alpha A; true while more steps follow.
using TEffectStepFunction = bool (*)(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                                     std::uint8_t& NewAlpha);

class TEffectObject {
 public:
  // Fails with "AOwner must be not nil"; otherwise the control's InitEffect fills the run.
  explicit TEffectObject(TCustomLayerControl* AOwner);
  // The control's DoneEffect, unless Release already ran it.
  ~TEffectObject();
  TEffectObject(const TEffectObject&) = delete;
  TEffectObject& operator=(const TEffectObject&) = delete;

  bool Running() const { return FRunning; }
  // On a change: the control's layer form (if any) posts LM_EFFECTBEGIN for true and
  // LM_EFFECTEND for false.
  void SetRunning(bool Value);
  // False when not running; otherwise the control draws one step and answers whether more follow.
  bool Step();
  // Never null.
  TCustomLayerControl* Control() const { return FControl; }
  // Runs the control's DoneEffect once; from then on the run is freed as far as its control
  // is concerned (it neither steps nor posts), though the scheduler may delete the object a
  // little later, once no pass holds it.
  void Release();
  bool Released() const { return FReleased; }

  std::unique_ptr<imaging::TBitmap32> WorkBitmap;
  std::int32_t Phase = 0;
  float Position = 0.0f;
  platform::TRect Bounds;
  float Delta = 0.0f;
  TEffectStepFunction StepFunction = nullptr;

 private:
  bool FRunning = false;
  bool FReleased = false;
  TCustomLayerControl* FControl;
};

}  // namespace layers
