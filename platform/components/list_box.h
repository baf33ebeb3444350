#pragma once
// The list box: a list of strings with at most one selected. The user's selection (a click
// on an item, also on the selected one, or a key that moves the selection) sets ItemIndex
// and fires OnClick; setting ItemIndex in code fires nothing.
#include "platform/components/item_list_control.h"

namespace platform {

class TListBox : public TItemListControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TListBox(TComponent* AOwner);

  // Enter in the list chooses nothing and closes nothing.
  bool WantsReturn() const override { return true; }

 protected:
  void UserChose() override { OnClick(this); }
};

}  // namespace platform
