#pragma once
// The base of a layer control's effect settings (published as the control's `Effect`): what
// the current run was started with, and the two pictures a fade passes between. The control
// owns its settings object and outlives it.
#include <memory>

#include "imaging/bitmap32.h"
#include "layers/custom_layer_control.h"
#include "platform/components/persistent.h"

namespace layers {

class TEffectPersistent : public platform::TPersistent {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  // Fails with "Parent must be not nil".
  explicit TEffectPersistent(TCustomLayerControl* AParent);
  ~TEffectPersistent() override;

  // From another TEffectPersistent: Animated and ImageIndex. Any other source, null
  // included, is ignored.
  void Assign(const platform::TPersistent* Source) override;

  TCustomLayerControl* Parent() const { return FParent; }
  imaging::TBitmap32& OldPicture() { return *FOldPicture; }
  imaging::TBitmap32& NewPicture() { return *FNewPicture; }

  // The current run animates; otherwise it is a single step.
  bool Animated = false;
  // The picture the current run shows.
  TLayerImageIndex ImageIndex = -1;

 private:
  std::unique_ptr<imaging::TBitmap32> FOldPicture;
  std::unique_ptr<imaging::TBitmap32> FNewPicture;
  TCustomLayerControl* FParent;
};

}  // namespace layers
