#pragma once
// The combo box as a drop-down list without free text (csDropDownList; the other styles
// are stored but shown the same way). The user's choice of an item (also of the one chosen
// already) sets ItemIndex and fires OnChange; setting ItemIndex in code fires nothing.
#include <memory>

#include "platform/components/strings.h"
#include "platform/components/win_control.h"

namespace platform {

enum TComboBoxStyle : std::uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TComboBox(TComponent* AOwner);

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value) { SetField(FStyle, Value); }
  // Owned; as for a list box, a bracket holds the desktop's update back.
  TStrings* Items() const { return FItems.get(); }
  // The chosen item, -1 for none, by the rules of the list box (IndexAfterChange).
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The height of a row of the drop-down list in pixels.
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  TNotifyEvent OnChange;

  void Loaded() override;

 protected:
  void FillState(ControlState& State) const override;
  bool NativeSuspended() const override { return FItems->UpdateCount() > 0; }
  void UserSelect(int Index) override;

 private:
  TComboBoxStyle FStyle = csDropDown;
  std::unique_ptr<TStrings> FItems;
  int FItemIndex = -1;
  int FLoadedIndex = -1;
  int FItemHeight = 16;
};

}  // namespace platform
