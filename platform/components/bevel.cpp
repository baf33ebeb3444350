/*
 * Publishes the bevel's alignment, shape and style, and passes shape and style on to the control's
 * state. A setter calls UpdateNative when SetField answers true, and FillState translates both
 * fields.
 */
#include "platform/components/bevel.h"

namespace platform {

const ClassInfo& TBevel::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TBevel> b("TBevel", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TBevel::Align, &TBevel::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    // The reader turns a name's index into the value, so this list must keep the order of
    // TBevelShape: "bsTopLine" is index 2.
    b.Enumeration("Shape", &TBevel::Shape, &TBevel::SetShape,
                  {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}, bsBox);
    b.Enumeration("Style", &TBevel::Style, &TBevel::SetStyle, {"bsLowered", "bsRaised"}, bsLowered);
    return b.Build();
  }();
  return info;
}

TBevel::TBevel(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Bevel) {
  SetBounds(0, 0, 50, 50);
  ControlCreated();
}

void TBevel::SetShape(TBevelShape Value) {
  if (SetField(FShape, Value)) UpdateNative();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (SetField(FStyle, Value)) UpdateNative();
}

void TBevel::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  // The cast carries the bare number over, so both enumerations must give a shape the same value.
  State.Shape = static_cast<BevelShape>(FShape);
  State.Edge = FStyle == bsRaised ? ControlEdge::Raised : ControlEdge::Lowered;
}

}  // namespace platform
