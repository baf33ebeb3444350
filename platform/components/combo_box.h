#pragma once
// The combo box as a drop-down list without free text (csDropDownList; the other styles
// are stored but shown the same way). The user's choice of an item (also of the one chosen
// already) sets ItemIndex and fires OnChange; setting ItemIndex in code fires nothing.
#include <cstdint>

#include "platform/components/item_list_control.h"

namespace platform {

enum TComboBoxStyle : std::uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Items, ItemIndex and ItemHeight (the height of a row of the drop-down list) follow the
// rules of TItemListControl.
class TComboBox : public TItemListControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TComboBox(TComponent* AOwner);

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value) { SetField(FStyle, Value); }

  TNotifyEvent OnChange;

 protected:
  void FillState(ControlState& State) const override;
  void UserChose() override { OnChange(this); }

 private:
  TComboBoxStyle FStyle = csDropDown;
};

}  // namespace platform
