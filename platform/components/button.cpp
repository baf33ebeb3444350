/*
 * Publishes the push button's properties and carries out its click. Click hands a nonzero modal
 * result to the parent form before the inherited click runs; Default also goes into the control's
 * state through FillState. TBitBtn adds no behaviour or properties of its own.
 */
#include "platform/components/button.h"

#include "platform/components/action.h"
#include "platform/components/form.h"

namespace platform {

const ClassInfo& TButton::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TButton> b("TButton", &TWinControl::StaticClass());
    b.Creatable().Component<TAction>("Action", &TButton::Action, &TButton::SetAction);
    b.String("Caption", &TButton::Caption, &TButton::SetCaption, std::string()).StoredIf(&TWinControl::IsCaptionStored);
    PublishFont(b);
    // The default must equal the initial FModalResult: a value equal to it is not stored, so a
    // reader leaves the field as constructed.
    b.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
    b.Boolean("Default", &TButton::Default, &TButton::SetDefault, false);
    b.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    PublishTabOrder(b, true);
    b.Event<TNotifyEvent>("OnClick", &TButton::OnClick);
    return b.Build();
  }();
  return info;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Button) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  ControlCreated();
}

void TButton::Click() {
  // Zero leaves the form alone. Setting the result first means that code run by the inherited
  // Click already finds it on the form.
  if (FModalResult != 0)
    if (TForm* form = ParentForm()) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::SetDefault(bool Value) {
  if (SetField(FDefault, Value)) UpdateNative();
}

void TButton::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.Default = FDefault;
}

const ClassInfo& TBitBtn::StaticClass() {
  static const ClassInfo info = ClassBuilder<TBitBtn>("TBitBtn", &TButton::StaticClass()).Creatable().Build();
  return info;
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

}  // namespace platform
