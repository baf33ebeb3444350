#pragma once
// The settings of a zoom button (published as the control's `Effect`): the scale factor of
// each button state, how many steps a zoom run takes, which sides are scaled, the pictures
// for the enabled and the disabled button, the filter, and the scales of the current run.
#include <cstdint>

#include "imaging/stretch.h"
#include "layers/effect_persistent.h"

namespace layers {

// Which sides of the picture a zoom scales.
enum TStretchDirection : std::uint8_t { sdCenter, sdVertically, sdHorizontally };

const std::vector<std::string>& StretchDirectionNames();

class TStretchButton : public TEffectPersistent {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TStretchButton(TCustomLayerControl* AParent);

  // Every setter acts only on a change. A refused value raises and keeps the old one.
  // Steps of every zoom run; 0 fails with "The value can not be less than 1". The new count
  // applies from the next run on.
  std::uint8_t EffectCountStep() const { return FEffectCountStep; }
  void SetEffectCountStep(std::uint8_t Value);
  // Restarts the zoom.
  TStretchDirection StretchDirection() const { return FStretchDirection; }
  void SetStretchDirection(TStretchDirection Value);
  // The factors of the pressed, normal and over states. Not above 0.01 (the float nearest
  // 0.01 included, which lies below it) fails with "The value can not be less than 0.01";
  // otherwise the zoom restarts.
  float StretchDown() const { return FStretchDown; }
  void SetStretchDown(float Value);
  float StretchNormal() const { return FStretchNormal; }
  void SetStretchNormal(float Value);
  float StretchOver() const { return FStretchOver; }
  void SetStretchOver(float Value);
  // The picture while enabled and while disabled (indices into the control's Images;
  // negative: none). Restart the zoom.
  TLayerImageIndex Image() const { return FImage; }
  void SetImage(TLayerImageIndex Value);
  TLayerImageIndex ImageDisabled() const { return FImageDisabled; }
  void SetImageDisabled(TLayerImageIndex Value);
  // The filter of every zoom step; restarts the zoom.
  imaging::TInterpolationStyle InterpolationStyle() const { return FInterpolationStyle; }
  void SetInterpolationStyle(imaging::TInterpolationStyle Value);

  // From another TStretchButton, straight into the fields without checks or restart: the
  // step count, the three factors, ImageDisabled, StartScale, TargetScale and the filter
  // (not StretchDirection, Image or CurrentScale); then the base part.
  void Assign(const platform::TPersistent* Source) override;

  // The current run: where it started, the scale of its last painted step, where it goes.
  float StartScale = 0.0f;
  float CurrentScale = 0.0f;
  float TargetScale = 0.0f;

 private:
  void SetFactor(float& Field, float Value);
  void Restart();

  std::uint8_t FEffectCountStep = 1;
  TStretchDirection FStretchDirection = sdCenter;
  float FStretchDown = 1.0f;
  float FStretchNormal = 1.0f;
  float FStretchOver = 1.0f;
  TLayerImageIndex FImage = -1;
  TLayerImageIndex FImageDisabled = -1;
  imaging::TInterpolationStyle FInterpolationStyle = imaging::isInterpolationModeHighQualityBicubic;
};

}  // namespace layers
