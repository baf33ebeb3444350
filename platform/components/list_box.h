#pragma once
// The list box: a list of strings with at most one selected. The user's selection (a click
// on an item, also on the selected one, or a key that moves the selection) sets ItemIndex
// and fires OnClick; setting ItemIndex in code fires nothing.
#include <memory>

#include "platform/components/strings.h"
#include "platform/components/win_control.h"

namespace platform {

class TListBox : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TListBox(TComponent* AOwner);

  // Owned. Between Items()->BeginUpdate() and EndUpdate() the desktop is not updated; the
  // list shows the result once.
  TStrings* Items() const { return FItems.get(); }
  // The selected item, -1 for none. A value outside the items selects none. The selection
  // follows the item when items are inserted or deleted before it; deleting the selected
  // item or clearing the list selects none. While a stored form is read the value waits for
  // the items (it is applied when loading ends).
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The height of a row in pixels.
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  void Loaded() override;

 protected:
  void FillState(ControlState& State) const override;
  bool NativeSuspended() const override { return FItems->UpdateCount() > 0; }
  void UserSelect(int Index) override;

 private:
  std::unique_ptr<TStrings> FItems;
  int FItemIndex = -1;
  int FLoadedIndex = -1;
  int FItemHeight = 16;
};

// The selection after one change of the list, by the rules above.
int IndexAfterChange(int Selected, const TStringsChange& Change);

}  // namespace platform
