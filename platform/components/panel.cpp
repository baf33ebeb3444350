/*
 * Describes the panel to the form reader and turns its bevel into a native edge. A setter that
 * changes the bevel calls UpdateNative, which comes back through the virtual FillState to collect
 * the edge along with the base class's state.
 */
#include "platform/components/panel.h"

namespace platform {

const ClassInfo& TPanel::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TPanel> b("TPanel", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TPanel::Align, &TPanel::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    b.Enumeration("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter,
                  {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, bvRaised);
    b.String("Caption", &TPanel::Caption, &TPanel::SetCaption, std::string());
    PublishColor(b, clBtnFace, false);
    PublishFont(b);
    PublishTabOrder(b, false);
    b.Event<TNotifyEvent>("OnClick", &TPanel::OnClick);
    return b.Build();
  }();
  return info;
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Panel) {
  SetBounds(0, 0, 185, 41);
  // Until this call the base class sends nothing to the native side, so the default bounds above
  // go out with the first full state.
  ControlCreated();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  if (SetField(FBevelOuter, Value)) UpdateNative();
}

void TPanel::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  switch (FBevelOuter) {
    case bvLowered: State.Edge = ControlEdge::Lowered; break;
    case bvRaised: State.Edge = ControlEdge::Raised; break;
    // bvSpace ends up like bvNone here: no edge.
    default: State.Edge = ControlEdge::None; break;
  }
}

}  // namespace platform
