#pragma once
// The speed button: a button that never takes the keyboard focus, flat (no edge until the
// mouse is over it) when Flat holds. Bound to an action it shows the action's caption and
// enabled state and runs the action when clicked.
#include "platform/components/win_control.h"

namespace platform {

class TSpeedButton : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TSpeedButton(TComponent* AOwner);

  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // A transparent button shows its parent's background instead of its own.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

 protected:
  void FillState(ControlState& State) const override;
  bool ShowsBackground() const override { return !FTransparent; }

 private:
  bool FFlat = false;
  bool FTransparent = true;
};

}  // namespace platform
