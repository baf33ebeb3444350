#pragma once
// Push buttons. A click by the user runs Click: a button with a ModalResult first sets it
// as its form's modal result (which ends the form's ShowModal), then OnClick (or the
// button's action) runs. Enter in the form clicks its Default button (or, when none is, one
// with ModalResult mrOk), Escape its Cancel button (or one with ModalResult mrCancel).
#include "platform/components/win_control.h"

namespace platform {

class TButton : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TButton(TComponent* AOwner);

  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { SetField(FModalResult, Value); }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { SetField(FCancel, Value); }

  void Click() override;

 protected:
  void FillState(ControlState& State) const override;

 private:
  int FModalResult = 0;
  bool FDefault = false;
  bool FCancel = false;
};

// The button with a picture beside its caption; no picture is shown on this desktop.
class TBitBtn : public TButton {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TBitBtn(TComponent* AOwner);
};

}  // namespace platform
