#pragma once
// Popup menus on the desktop: what a menu shows, and the small service that shows it. The
// menu components build a MenuModel and act on the entry the service returns; the real
// desktop shows the model as a native menu, the simulated one records it and lets a test
// decide what the user does.
//
// The contract every menu service keeps:
// - Popup shows the entries with the menu's top-left corner at a screen point (moved only as
//   far as needed to keep the menu on the screen) and returns once the menu has closed: with
//   the Id of the entry the user chose, or nothing when the menu was dismissed (Escape, a
//   click outside, Close, the application ending). The chosen entry's action is the caller's
//   to run, after Popup has returned; nothing of the caller runs from inside the menu.
// - While the menu is open the desktop's loop goes on: our queue keeps being served (posted
//   messages, timers, sent messages), so handlers may run before Popup returns. Input goes to
//   the menu: host windows get no mouse messages while it is open.
// - Separators, disabled entries and entries that open a sub-menu are never returned.
// - One menu at a time: Popup while a menu is open shows nothing and returns nothing at once.
// - Close closes an open menu as dismissed (its Popup returns nothing); with no menu open it
//   does nothing. It may be called from a handler served while the menu is open.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

struct MenuEntry {
  int Id = 0;           // what Popup returns when this entry is chosen; unique in one model
  std::string Caption;  // "-" draws a separator line; '&' marks the key letter ("&&" is '&')
  bool Enabled = true;
  std::vector<MenuEntry> Children;  // not empty: the entry opens a sub-menu of these

  bool IsSeparator() const { return Caption == "-"; }
  bool Choosable() const { return Enabled && !IsSeparator() && Children.empty(); }
};

struct MenuModel {
  std::vector<MenuEntry> Entries;  // top to bottom
};

class MenuService {
 public:
  virtual ~MenuService() = default;
  virtual std::optional<int> Popup(const MenuModel& model, TPoint screen) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

// The service of this process; null while none is installed (menus then show nothing). The
// real desktop installs one when it is created; tests install the simulated one.
MenuService* CurrentMenuService();
// Installs `service` (null: none) and hands back the one it replaces.
std::unique_ptr<MenuService> SetMenuService(std::unique_ptr<MenuService> service);
// Closes the menu that is open, if any: the application calls it when it terminates, so that
// an open menu never keeps the program from ending.
void CloseOpenMenu();

}  // namespace platform
