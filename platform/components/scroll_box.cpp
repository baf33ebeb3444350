/*
 * Keeps the extent of a scroll box's visible children and passes it, with the border, to the
 * native side. The base class reports child changes through ChildBoundsChanged; a new extent leads
 * to UpdateNative, which collects it in FillState.
 */
#include "platform/components/scroll_box.h"

#include <algorithm>

namespace platform {

const ClassInfo& TScrollBox::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TScrollBox> b("TScrollBox", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TScrollBox::Align, &TScrollBox::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    // Only these two of the border styles apply to a scroll box.
    b.Enumeration("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, {"bsNone", "bsSingle"},
                  bsSingle);
    PublishColor(b, clBtnFace, false);
    PublishFont(b);
    PublishTabOrder(b, false);
    return b.Build();
  }();
  return info;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, ControlKind::ScrollBox) {
  SetBounds(0, 0, 185, 41);
  ControlCreated();
}

// The border takes 2 pixels on each side: a width of 185 leaves 181, and a width of 3 leaves 0
// rather than -1.
int TScrollBox::ClientWidth() const { return std::max(0, Width() - 2 * Border()); }
int TScrollBox::ClientHeight() const { return std::max(0, Height() - 2 * Border()); }

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  // Any style other than bsNone is kept as bsSingle, before the comparison, so such a value on a
  // bsSingle box changes nothing.
  if (Value != bsNone) Value = bsSingle;
  if (!SetField(FBorderStyle, Value)) return;
  UpdateNative();
  // The client area has grown or shrunk by 4 pixels each way, so the children are arranged again.
  Realign();
}

// Measures all children anew, since the one that changed may have been the outermost. Children
// ending at 50 and 200 give a width of 200; hiding the second gives 50.
void TScrollBox::ChildBoundsChanged(TWinControl*) {
  int width = 0;
  int height = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TWinControl* c = Controls(i);
    if (!c->Visible()) continue;
    const TRect edges = c->BoundsRect();  // saturated: a child may lie at the end of the range
    width = std::max(width, edges.Right);
    height = std::max(height, edges.Bottom);
  }
  if (width == FContentWidth && height == FContentHeight) return;
  FContentWidth = width;
  FContentHeight = height;
  UpdateNative();
}

void TScrollBox::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.ContentWidth = FContentWidth;
  State.ContentHeight = FContentHeight;
  State.Edge = FBorderStyle == bsNone ? ControlEdge::None : ControlEdge::Sunken;
}

}  // namespace platform
