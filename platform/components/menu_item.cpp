/*
 * Builds menus as a tree of items that list but do not own each other. FParent and the parent's
 * FItems always change together, through Add, Remove and Detach. Only the top item of a popup menu
 * has FMenu set, so finding the menu means climbing to the top.
 */
#include "platform/components/menu_item.h"

#include <algorithm>

#include "platform/components/class_info.h"
#include "platform/components/popup_menu.h"

namespace platform {
namespace {

// Counts up from 1 and never hands back the number of a destroyed item.
int NextCommand() {
  static int last = 0;
  return ++last;
}

}  // namespace

const ClassInfo& TMenuItem::StaticClass() {
  static const ClassInfo info = ClassBuilder<TMenuItem>("TMenuItem", &TComponent::StaticClass())
                                    .Creatable()
                                    .String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, std::string())
                                    .Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
                                    .Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
                                    .Event("OnClick", &TMenuItem::OnClick)
                                    .Build();
  return info;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

void TMenuItem::Click() {
  if (!FEnabled || IsLine()) return;
  // A copy: the handler may destroy this item, and with it OnClick.
  const TNotifyEvent handler = OnClick;
  handler(this);
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) {
  if (!Item) return;
  // Climbs from this item to the top, which catches both the item itself and any holder of it. A
  // cycle would keep GetParentMenu from ever ending.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EMenuError("A menu item cannot hold itself");
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  FItems.push_back(Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  // Checked before erasing, because erasing at end() is undefined.
  if (!Item || it == FItems.end()) throw EMenuError("Sub-menu is not in menu");
  FItems.erase(it);
  Item->FParent = nullptr;
}

TPopupMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* top = this;
  while (top->FParent) top = top->FParent;
  return top->FMenu;
}

// Depth first: an item is tried before its sub-items, and those in menu order.
TMenuItem* TMenuItem::Find(int ACommand) {
  if (FCommand == ACommand) return this;
  for (TMenuItem* item : FItems)
    if (TMenuItem* found = item->Find(ACommand)) return found;
  return nullptr;
}

void TMenuItem::SetParentComponent(TComponent* AParent) {
  if (!AParent) return;
  // Leaves the old parent first, as Add refuses an item that still has one. A null parent returned
  // above and changed nothing.
  if (FParent) FParent->Remove(this);
  if (auto* item = dynamic_cast<TMenuItem*>(AParent)) item->Add(this);
  else if (auto* menu = dynamic_cast<TPopupMenu*>(AParent)) menu->Items()->Add(this);
  else throw EReadError("Menu item " + Name() + " must stand inside a menu or a menu item, not in " + AParent->Name());
}

TComponent* TMenuItem::GetParentComponent() const {
  // A menu's top item stands for the menu itself, so the menu is reported as the parent, mirroring
  // SetParentComponent.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

TMenuItem::~TMenuItem() { Detach(); }

void TMenuItem::Detach() {
  // Remove also clears FParent, so a second Detach, as from the destructor after
  // BeforeDestruction, finds nothing left to do.
  if (FParent) FParent->Remove(this);
  // The sub-items stay with their owner; they only leave this item.
  while (!FItems.empty()) {
    FItems.back()->FParent = nullptr;
    FItems.pop_back();
  }
}

void TMenuItem::BeforeDestruction() {
  if (IsDestroying()) return;
  Detach();
  TComponent::BeforeDestruction();
}

}  // namespace platform
