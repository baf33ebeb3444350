#pragma once
// The scroll box: an area with a border that holds controls and scrolls over them when they
// reach beyond it. Its children stand in its content, whose size is the extent of the
// visible children (their right and bottom edges, at least 0).
#include "platform/components/form.h"
#include "platform/components/win_control.h"

namespace platform {

class TScrollBox : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TScrollBox(TComponent* AOwner);
  bool AcceptsControls() const override { return true; }

  // bsSingle (the default) draws a sunken border of 2 pixels inside the bounds; bsNone none.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // The size of the content; it scrolls when it is larger than the client area.
  int ContentWidth() const { return FContentWidth; }
  int ContentHeight() const { return FContentHeight; }
  bool Scrolls() const { return FContentWidth > ClientWidth() || FContentHeight > ClientHeight(); }

  int ClientWidth() const override;
  int ClientHeight() const override;

 protected:
  void FillState(ControlState& State) const override;
  void ChildBoundsChanged(TWinControl* Child) override;

 private:
  int Border() const { return FBorderStyle == bsNone ? 0 : 2; }

  TBorderStyle FBorderStyle = bsSingle;
  int FContentWidth = 0;
  int FContentHeight = 0;
};

}  // namespace platform
