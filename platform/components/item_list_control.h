#pragma once
// What the list box and the combo box share: an owned list of strings, the one item chosen
// from it and the height of a row. The user's choice of an item (also of the one chosen
// already) sets ItemIndex and fires the control's event (UserChose); setting ItemIndex in
// code fires nothing.
#include <memory>

#include "platform/components/strings.h"
#include "platform/components/win_control.h"

namespace platform {

class TItemListControl : public TWinControl {
 public:
  // Owned. Between Items()->BeginUpdate() and EndUpdate() the desktop is not updated; the
  // list shows the result once.
  TStrings* Items() const { return FItems.get(); }
  // The chosen item, -1 for none. A value outside the items chooses none. The choice
  // follows the item when items are inserted or deleted before it; deleting the chosen item
  // or clearing the list chooses none. While a stored form is read the value waits for the
  // items (it is applied when loading ends).
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The height of a row in pixels, at least 1.
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  void Loaded() override;

 protected:
  // A white box that Tab stops at.
  TItemListControl(TComponent* AOwner, ControlKind Kind);

  void FillState(ControlState& State) const override;
  bool NativeSuspended() const override { return FItems->UpdateCount() > 0; }
  void UserSelect(int Index) final;
  // The user chose an item; ItemIndex holds it already.
  virtual void UserChose() = 0;

 private:
  std::unique_ptr<TStrings> FItems;
  int FItemIndex = -1;
  int FLoadedIndex = -1;
  int FItemHeight = 16;
};

// The choice after one change of the list, by the rules above.
int IndexAfterChange(int Selected, const TStringsChange& Change);

// Publishes the item list's properties, in the order a stored form lists them.
template <class C>
ClassBuilder<C>& PublishItemList(ClassBuilder<C>& builder) {
  return builder.Integer("ItemHeight", &TItemListControl::ItemHeight, &TItemListControl::SetItemHeight, 16)
      .Object("Items", &TItemListControl::Items)
      .Integer("ItemIndex", &TItemListControl::ItemIndex, &TItemListControl::SetItemIndex, -1);
}

}  // namespace platform
