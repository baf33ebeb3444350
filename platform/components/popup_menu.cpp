#include "platform/components/popup_menu.h"

#include <optional>

#include "platform/components/class_info.h"
#include "platform/windows/menus.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

// Posted to the menu's window with the chosen item's command in WParam (the number the
// platform gives a menu command message).
constexpr UINT kItemChosen = 0x0111;

void AddVisible(const TMenuItem& parent, std::vector<MenuEntry>& out) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    if (!item.Visible()) continue;
    MenuEntry entry;
    entry.Id = item.Command();
    entry.Caption = item.Caption();
    entry.Enabled = item.Enabled();
    AddVisible(item, entry.Children);
    out.push_back(std::move(entry));
  }
}

}  // namespace

const ClassInfo& TPopupMenu::StaticClass() {
  static const ClassInfo info = ClassBuilder<TPopupMenu>("TPopupMenu", &TComponent::StaticClass())
                                    .Creatable()
                                    .Boolean("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
                                    .Build();
  return info;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(MakeComponent<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu() {
  if (!IsDestroying()) BeforeDestruction();
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Popup(int X, int Y) {
  MenuService* service = CurrentMenuService();
  if (!service || FOpen || !WindowSystem::Exists()) return;
  MenuModel model;
  AddVisible(*FItems, model.Entries);
  if (model.Entries.empty() || !EnsureWindow()) return;

  const std::weak_ptr<int> alive = FLife;
  FOpen = true;
  std::optional<int> chosen;
  try {
    chosen = service->Popup(model, TPoint{X, Y});
  } catch (...) {
    if (!alive.expired()) FOpen = false;
    throw;
  }
  if (alive.expired()) return;  // destroyed by a handler served while the menu was open
  FOpen = false;
  // The item acts from the queue, so that nothing runs inside the menu's loop nor inside the
  // handler that opened it (an item may close the window that opened the menu).
  if (chosen) PostMessage(FWindow, kItemChosen, static_cast<WPARAM>(*chosen), 0);
}

void TPopupMenu::WndProc(TMessage& Message) {
  if (Message.Msg != kItemChosen) {
    Message.Result = DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // Looked up anew: the item may have left the menu, or be gone, since it was chosen.
  TMenuItem* item = FItems->Find(static_cast<int>(Message.WParam));
  if (item && item != FItems.get()) item->Click();
}

bool TPopupMenu::EnsureWindow() {
  WindowSystem* current = &WindowSystem::Current();
  if (FWindow && FWindowSystem == current && IsWindow(FWindow)) return true;
  WindowParams params;
  params.kind = WindowParams::Kind::Utility;
  FWindow = CreateWindowHandle(params, [this](TMessage& m) { WndProc(m); });
  FWindowSystem = current;
  return FWindow != 0;
}

void TPopupMenu::DestroyOwnWindow() {
  const HWND wnd = FWindow;
  FWindow = 0;
  // A window of a window system that is gone went with it.
  if (wnd && WindowSystem::Exists() && &WindowSystem::Current() == FWindowSystem) DestroyWindow(wnd);
  FWindowSystem = nullptr;
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::BeforeDestruction() {
  if (IsDestroying()) return;
  FLife.reset();
  if (FOpen) {
    FOpen = false;
    if (MenuService* service = CurrentMenuService()) service->Close();
  }
  DestroyOwnWindow();
  TComponent::BeforeDestruction();
}

void RegisterMenuClasses() {
  RegisterClass(TPopupMenu::StaticClass());
  RegisterClass(TMenuItem::StaticClass());
}

}  // namespace platform
