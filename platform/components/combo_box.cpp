#include "platform/components/combo_box.h"

#include "platform/components/list_box.h"

namespace platform {

const ClassInfo& TComboBox::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TComboBox> b("TComboBox", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Style", &TComboBox::Style, &TComboBox::SetStyle,
                              {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                              csDropDown);
    PublishColor(b, clWindow, false);
    PublishFont(b);
    b.Integer("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight, 16);
    b.Object("Items", &TComboBox::Items);
    b.Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
    PublishTabOrder(b, true);
    b.Event("OnChange", &TComboBox::OnChange);
    return b.Build();
  }();
  return info;
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, ControlKind::ComboBox), FItems(std::make_unique<TStrings>()) {
  FItems->OnItemChange = [this](const TStringsChange& change) { FItemIndex = IndexAfterChange(FItemIndex, change); };
  FItems->OnListChange = [this] { UpdateNative(); };
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
  ControlCreated();
}

void TComboBox::SetItemIndex(int Value) {
  if (IsLoading()) {
    FLoadedIndex = Value;
    return;
  }
  if (Value < 0 || Value >= FItems->Count()) Value = -1;
  if (SetField(FItemIndex, Value)) UpdateNative();
}

void TComboBox::SetItemHeight(int Value) {
  if (Value < 1) Value = 1;
  if (SetField(FItemHeight, Value)) UpdateNative();
}

void TComboBox::Loaded() {
  TComponent::Loaded();
  SetItemIndex(FLoadedIndex);
  TWinControl::Loaded();
}

void TComboBox::UserSelect(int Index) {
  if (Index < 0 || Index >= FItems->Count()) return;
  if (SetField(FItemIndex, Index)) UpdateNative();
  OnChange(this);
}

void TComboBox::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.Items = FItems->ToVector();
  State.ItemIndex = FItemIndex;
  State.ItemHeight = FItemHeight;
  State.Text = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string();
}

}  // namespace platform
