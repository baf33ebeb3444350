/*
 * Holds the zoom settings of a button and hands every accepted change, except a new step count, to
 * the control that owns them. A setter compares, stores, then calls Restart, which goes to the
 * parent's StartEffect; the zoom button there reads the fields back to pick picture and target
 * scale. Assign goes around this path and writes the fields directly.
 */
#include "layers/stretch_button.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace layers {

// A name's position is the value of its enumerator, so a new direction must be added at the same
// place in both.
const std::vector<std::string>& StretchDirectionNames() {
  static const std::vector<std::string> names = {"sdCenter", "sdVertically", "sdHorizontally"};
  return names;
}

const platform::ClassInfo& TStretchButton::StaticClass() {
  using C = TStretchButton;
  // No declared defaults: every value is stored.
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TStretchButton", &TEffectPersistent::StaticClass())
          .Integer("EffectCountStep", &C::EffectCountStep, &C::SetEffectCountStep)
          .Enumeration("StretchDirection", &C::StretchDirection, &C::SetStretchDirection, StretchDirectionNames())
          .Float("StretchDown", &C::StretchDown, &C::SetStretchDown)
          .Float("StretchNormal", &C::StretchNormal, &C::SetStretchNormal)
          .Float("StretchOver", &C::StretchOver, &C::SetStretchOver)
          .Integer("Image", &C::Image, &C::SetImage)
          .Integer("ImageDisabled", &C::ImageDisabled, &C::SetImageDisabled)
          .Enumeration("InterpolationStyle", &C::InterpolationStyle, &C::SetInterpolationStyle,
                       imaging::InterpolationStyleNames())
          .Build();
  return info;
}

TStretchButton::TStretchButton(TCustomLayerControl* AParent) : TEffectPersistent(AParent) {}

// The zoom button ignores this until it is loaded, except at design time, so values set earlier
// are just stored.
void TStretchButton::Restart() { Parent()->StartEffect(); }

// No restart here: InitEffect divides by the count when a run starts. From 1.0 to 1.5 in 5 steps
// gives a Delta of 0.1. Zero is refused because it is that divisor.
void TStretchButton::SetEffectCountStep(std::uint8_t Value) {
  if (Value == FEffectCountStep) return;
  if (Value == 0) throw platform::Exception("The value can not be less than 1");
  FEffectCountStep = Value;
}

void TStretchButton::SetFactor(float& Field, float Value) {
  if (Value == Field) return;
  // Written as "not above" so that a NaN, which no comparison holds for, is refused too.
  if (!(static_cast<double>(Value) > 0.01)) throw platform::Exception("The value can not be less than 0.01");
  // Stored before the restart, because StartEffect reads the factor of the current state from the
  // fields.
  Field = Value;
  Restart();
}

void TStretchButton::SetStretchDown(float Value) { SetFactor(FStretchDown, Value); }
void TStretchButton::SetStretchNormal(float Value) { SetFactor(FStretchNormal, Value); }
void TStretchButton::SetStretchOver(float Value) { SetFactor(FStretchOver, Value); }

void TStretchButton::SetStretchDirection(TStretchDirection Value) {
  if (platform::SetField(FStretchDirection, Value)) Restart();
}

// The index is not checked against the image list; a zoom step with an index outside it empties
// the layer bitmap.
void TStretchButton::SetImage(TLayerImageIndex Value) {
  if (platform::SetField(FImage, Value)) Restart();
}

void TStretchButton::SetImageDisabled(TLayerImageIndex Value) {
  if (platform::SetField(FImageDisabled, Value)) Restart();
}

void TStretchButton::SetInterpolationStyle(imaging::TInterpolationStyle Value) {
  if (platform::SetField(FInterpolationStyle, Value)) Restart();
}

// A null source or one of another class skips the copying and goes to the base alone. For a
// disabled button StartEffect leaves TargetScale as it is, so the copied value decides the drawn
// size.
void TStretchButton::Assign(const platform::TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TStretchButton*>(Source)) {
    FEffectCountStep = other->FEffectCountStep;
    FStretchDown = other->FStretchDown;
    FStretchNormal = other->FStretchNormal;
    FStretchOver = other->FStretchOver;
    FImageDisabled = other->FImageDisabled;
    StartScale = other->StartScale;
    TargetScale = other->TargetScale;
    FInterpolationStyle = other->FInterpolationStyle;
  }
  TEffectPersistent::Assign(Source);
}

}  // namespace layers
