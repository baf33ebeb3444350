/*
 * Publishes the combo box's properties and change event, gives it a starting size, and adds the
 * chosen item's text to the state filled by its base class.
 */
#include "platform/components/combo_box.h"

namespace platform {

const ClassInfo& TComboBox::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TComboBox> b("TComboBox", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Style", &TComboBox::Style, &TComboBox::SetStyle,
                              {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                              csDropDown);
    PublishColor(b, clWindow, false);
    PublishFont(b);
    PublishItemList(b);
    PublishTabOrder(b, true);
    b.Event("OnChange", &TComboBox::OnChange);
    return b.Build();
  }();
  return info;
}

TComboBox::TComboBox(TComponent* AOwner) : TItemListControl(AOwner, ControlKind::ComboBox) {
  SetBounds(0, 0, 145, 21);
  ControlCreated();
}

void TComboBox::FillState(ControlState& State) const {
  TItemListControl::FillState(State);
  // Set after the base has filled the state, so this value stands; a negative ItemIndex gives
  // empty text without asking Strings for it.
  State.Text = ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : std::string();
}

}  // namespace platform
