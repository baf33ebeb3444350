/*
 * Builds the effect settings base: it refuses a missing parent, owns two pictures for its whole
 * life and publishes no properties.
 */
#include "layers/effect_persistent.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace layers {

const platform::ClassInfo& TEffectPersistent::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TEffectPersistent>("TEffectPersistent", &platform::TPersistent::StaticClass()).Build();
  return info;
}

TEffectPersistent::TEffectPersistent(TCustomLayerControl* AParent) : FParent(AParent) {
  if (!AParent) throw platform::Exception("Parent must be not nil");
  FOldPicture = std::make_unique<imaging::TBitmap32>();
  FNewPicture = std::make_unique<imaging::TBitmap32>();
}

TEffectPersistent::~TEffectPersistent() = default;

// Neither picture nor FParent is copied: they belong to the target's own control and its last
// change.
void TEffectPersistent::Assign(const platform::TPersistent* Source) {
  const auto* other = dynamic_cast<const TEffectPersistent*>(Source);
  if (!other) return;
  Animated = other->Animated;
  ImageIndex = other->ImageIndex;
}

}  // namespace layers
