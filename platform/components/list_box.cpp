/*
 * Registers the list box's stored properties and gives it its starting size; the list and the
 * selection are handled by TItemListControl.
 */
#include "platform/components/list_box.h"

namespace platform {

const ClassInfo& TListBox::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TListBox> b("TListBox", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TListBox::Align, &TListBox::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    PublishColor(b, clWindow, false);
    PublishFont(b);
    // The class info names TWinControl as ancestor, so the item properties are published here.
    PublishItemList(b);
    PublishTabOrder(b, true);
    b.Event<TNotifyEvent>("OnClick", &TListBox::OnClick);
    return b.Build();
  }();
  return info;
}

TListBox::TListBox(TComponent* AOwner) : TItemListControl(AOwner, ControlKind::ListBox) {
  SetBounds(0, 0, 121, 97);
  ControlCreated();
}

}  // namespace platform
