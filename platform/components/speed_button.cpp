/*
 * Describes the speed button to the form reader and adds its flat look to the state sent to the
 * native side. Both setters call UpdateNative only on a real change, and FillState then gathers
 * the current values.
 */
#include "platform/components/speed_button.h"

#include "platform/components/action.h"

namespace platform {

const ClassInfo& TSpeedButton::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TSpeedButton> b("TSpeedButton", &TWinControl::StaticClass());
    b.Creatable().Component<TAction>("Action", &TSpeedButton::Action, &TSpeedButton::SetAction);
    // A caption that merely repeats the bound action's is left out of the stored form.
    b.String("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption, std::string()).StoredIf(&TWinControl::IsCaptionStored);
    b.Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false);
    PublishFont(b);
    b.Boolean("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent, true);
    b.Event<TNotifyEvent>("OnClick", &TSpeedButton::OnClick);
    return b.Build();
  }();
  return info;
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TWinControl(AOwner, ControlKind::SpeedButton) {
  SetBounds(0, 0, 23, 22);
  ControlCreated();
}

void TSpeedButton::SetFlat(bool Value) {
  if (SetField(FFlat, Value)) UpdateNative();
}

void TSpeedButton::SetTransparent(bool Value) {
  // Transparency has no line in FillState below: the base class asks ShowsBackground and fills in
  // a background colour only when the button is not transparent.
  if (SetField(FTransparent, Value)) UpdateNative();
}

void TSpeedButton::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.Flat = FFlat;
}

}  // namespace platform
