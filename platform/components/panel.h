#pragma once
// The panel: a coloured area with an outer edge and a centred caption that holds controls.
#include "platform/components/win_control.h"

namespace platform {

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TPanel(TComponent* AOwner);
  bool AcceptsControls() const override { return true; }

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);

 protected:
  void FillState(ControlState& State) const override;

 private:
  TBevelCut FBevelOuter = bvRaised;
};

}  // namespace platform
