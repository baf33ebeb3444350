#pragma once
// The popup menu component: its items, whether a control may open it by itself, the
// component that opened it, and opening it at a screen point through the menu service.
#include <memory>

#include "platform/components/component.h"
#include "platform/components/menu_item.h"
#include "platform/windows/messages.h"

namespace platform {

class WindowSystem;

class TPopupMenu : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // The menu's items are the sub-items of this unnamed item, which is never stored.
  TMenuItem* Items() const { return FItems.get(); }

  // Whether a control opens the menu by itself on a right click (stored, default True).
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { SetField(FAutoPopup, Value); }
  // The component the menu was last opened for; cleared when that component goes.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);

  // Shows the visible items with the menu's top-left corner at the screen point (X, Y) and
  // returns once the menu has closed; our queue is served while it is open. The chosen item's
  // Click runs later, from the queue, after the handler that called Popup has returned; it is
  // dropped when the item or the menu is gone by then. Nothing is shown when no item is
  // visible, no menu service is installed, or a menu is already open.
  virtual void Popup(int X, int Y);
  // Whether this menu is open (Popup has not returned yet).
  bool IsOpen() const { return FOpen; }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Closes the menu if it is open; the items stay with their owner.
  void BeforeDestruction() override;

 private:
  void WndProc(TMessage& Message);
  bool EnsureWindow();
  void DestroyOwnWindow();

  ComponentPtr<TMenuItem> FItems;
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
  bool FOpen = false;
  // The utility window that receives the chosen item, made on the first Popup.
  HWND FWindow = 0;
  WindowSystem* FWindowSystem = nullptr;
  // Expires when destruction begins: Popup checks it after the menu closes, since a handler
  // served while the menu was open may have destroyed this menu.
  std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// Makes TPopupMenu and TMenuItem known to the form reader.
void RegisterMenuClasses();

}  // namespace platform
