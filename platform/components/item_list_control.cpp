/*
 * Keeps the chosen index in step with an owned list of strings. The list reports each item change,
 * which moves FItemIndex, and separately a list change, which updates the desktop. Code sets the
 * choice through SetItemIndex, the user through UserSelect, and only the latter calls UserChose.
 */
#include "platform/components/item_list_control.h"

namespace platform {

int IndexAfterChange(int Selected, const TStringsChange& Change) {
  if (Selected < 0) return -1;
  switch (Change.kind) {
    // With item 2 chosen, an insertion at 2 pushes it to 3 and one at 3 leaves it; a deletion at 0
    // moves it to 1.
    case TStringsChange::Kind::Inserted: return Change.Index <= Selected ? Selected + 1 : Selected;
    case TStringsChange::Kind::Deleted:
      if (Change.Index == Selected) return -1;
      return Change.Index < Selected ? Selected - 1 : Selected;
    case TStringsChange::Kind::Replaced: return Selected;
    case TStringsChange::Kind::Reset: return -1;
  }
  return -1;
}

TItemListControl::TItemListControl(TComponent* AOwner, ControlKind Kind)
    : TWinControl(AOwner, Kind), FItems(std::make_unique<TStrings>()) {
  // Sets the field directly without an update; the OnListChange handler below does that.
  FItems->OnItemChange = [this](const TStringsChange& change) { FItemIndex = IndexAfterChange(FItemIndex, change); };
  FItems->OnListChange = [this] { UpdateNative(); };
  SetColor(clWindow);
  SetTabStop(true);
}

void TItemListControl::SetItemIndex(int Value) {
  if (IsLoading()) {
    FLoadedIndex = Value;
    return;
  }
  // Checked against the present count, which is why a value read during loading has to wait.
  if (Value < 0 || Value >= FItems->Count()) Value = -1;
  if (SetField(FItemIndex, Value)) UpdateNative();
}

void TItemListControl::SetItemHeight(int Value) {
  if (Value < 1) Value = 1;
  if (SetField(FItemHeight, Value)) UpdateNative();
}

void TItemListControl::Loaded() {
  TComponent::Loaded();  // no longer loading: the index applies now
  // Without a stored index FLoadedIndex is still -1, and nothing is chosen.
  SetItemIndex(FLoadedIndex);
  TWinControl::Loaded();
}

void TItemListControl::UserSelect(int Index) {
  // The list may have changed since the user chose.
  if (Index < 0 || Index >= FItems->Count()) return;
  if (SetField(FItemIndex, Index)) UpdateNative();
  UserChose();
}

void TItemListControl::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  State.Items = FItems->ToVector();
  State.ItemIndex = FItemIndex;
  State.ItemHeight = FItemHeight;
}

}  // namespace platform
