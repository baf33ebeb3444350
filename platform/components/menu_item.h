#pragma once
// Menu items: a caption ("-" draws a separator line), an OnClick, and the items of a sub-menu
// in order.
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/components/event.h"
#include "platform/runtime/errors.h"

namespace platform {

class TPopupMenu;

// Refused changes to a menu's items.
class EMenuError : public Exception {
 public:
  using Exception::Exception;
};

// Items are owned like any component, by their owner (the form); a menu or a parent item only
// lists them. An item that goes leaves its parent's list; the items of a sub-menu whose item
// goes stay with their owner, outside any menu.
class TMenuItem : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { SetField(FCaption, Value); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { SetField(FEnabled, Value); }
  // A hidden item is left out of the menu when it opens.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { SetField(FVisible, Value); }
  bool IsLine() const { return FCaption == "-"; }

  // Told with the item as sender when the user chooses it.
  TNotifyEvent OnClick;
  // Runs OnClick when the item is enabled and is not a separator line.
  virtual void Click();

  // The items of this item's sub-menu.
  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws EListError "List index out of bounds (%d)".
  TMenuItem* Items(int Index) const;
  int IndexOf(const TMenuItem* Item) const;
  // Appends Item. Throws EMenuError "Menu inserted twice" when it already has a parent, and
  // "A menu item cannot hold itself" when it is this item or one that holds this item.
  void Add(TMenuItem* Item);
  // Throws EMenuError "Sub-menu is not in menu" when Item is not one of this item's.
  void Remove(TMenuItem* Item);
  // The item holding this one; null for an item outside any menu and for a menu's Items.
  TMenuItem* Parent() const { return FParent; }
  // The popup menu this item is shown in, if any.
  TPopupMenu* GetParentMenu() const;
  // The number the menu service returns for this item: unique in the process.
  int Command() const { return FCommand; }
  // This item or one of its sub-items with that command; null when there is none.
  TMenuItem* Find(int ACommand);

  // In a stored form an item stands inside its popup menu or its parent item.
  void SetParentComponent(TComponent* AParent) override;
  TComponent* GetParentComponent() const override;
  void BeforeDestruction() override;

 private:
  friend class TPopupMenu;
  void Detach();

  std::string FCaption;
  bool FEnabled = true;
  bool FVisible = true;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  TPopupMenu* FMenu = nullptr;  // set on a popup menu's Items only
  int FCommand;
};

}  // namespace platform
