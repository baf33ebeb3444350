#include "platform/components/list_box.h"

namespace platform {

int IndexAfterChange(int Selected, const TStringsChange& Change) {
  if (Selected < 0) return -1;
  switch (Change.kind) {
    case TStringsChange::Kind::Inserted: return Change.Index <= Selected ? Selected + 1 : Selected;
    case TStringsChange::Kind::Deleted:
      if (Change.Index == Selected) return -1;
      return Change.Index < Selected ? Selected - 1 : Selected;
    case TStringsChange::Kind::Replaced: return Selected;
    case TStringsChange::Kind::Reset: return -1;
  }
  return -1;
}

const ClassInfo& TListBox::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TListBox> b("TListBox", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TListBox::Align, &TListBox::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    PublishColor(b, clWindow, false);
    PublishFont(b);
    b.Integer("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16);
    b.Object("Items", &TListBox::Items);
    b.Integer("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex, -1);
    PublishTabOrder(b, true);
    b.Event<TNotifyEvent>("OnClick", &TListBox::OnClick);
    return b.Build();
  }();
  return info;
}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner, ControlKind::ListBox), FItems(std::make_unique<TStrings>()) {
  FItems->OnItemChange = [this](const TStringsChange& change) { FItemIndex = IndexAfterChange(FItemIndex, change); };
  FItems->OnListChange = [this] { UpdateNative(); };
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
  ControlCreated();
}

void TListBox::SetItemIndex(int Value) {
  if (IsLoading()) {
    FLoadedIndex = Value;
    return;
  }
  if (Value < 0 || Value >= FItems->Count()) Value = -1;
  if (SetField(FItemIndex, Value)) UpdateNative();
}

void TListBox::SetItemHeight(int Value) {
  if (Value < 1) Value = 1;
  if (SetField(FItemHeight, Value)) UpdateNative();
}

void TListBox::Loaded() {
  TComponent::Loaded();  // no longer loading: the index applies now
  SetItemIndex(FLoadedIndex);
  TWinControl::Loaded();
}

void TListBox::UserSelect(int Index) {
  // The list may have changed since the user chose.
  if (Index < 0 || Index >= FItems->Count()) return;
  if (SetField(FItemIndex, Index)) UpdateNative();
  OnClick(this);
}

void TListBox::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.Items = FItems->ToVector();
  State.ItemIndex = FItemIndex;
  State.ItemHeight = FItemHeight;
}

}  // namespace platform
