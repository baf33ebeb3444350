#pragma once
// The menu service of the simulated desktop: every menu that opens is recorded, and the test
// decides beforehand what the user does in it. Popup returns at once, as the real menu does
// once the user has acted; whatever the test runs in WhileOpen runs while the menu is open.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/menus.h"

namespace platform {

class SimulatedMenus : public MenuService {
 public:
  struct ShownMenu {
    MenuModel Model;
    TPoint At;
    std::optional<int> Result;  // what Popup returned
  };

  // --- MenuService ---
  std::optional<int> Popup(const MenuModel& model, TPoint screen) override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  // --- driving the simulation ---
  // What the user does in the menus that open next, one action per menu in order; a menu
  // that opens with no action waiting is dismissed. Choose clicks the first entry of that
  // caption (sub-menus included, top to bottom): a separator, a disabled entry or one that
  // opens a sub-menu does not close the menu, which the user then dismisses. A caption the
  // menu does not hold makes Popup throw std::logic_error (a mistake in the test).
  void Choose(std::string caption);
  void Dismiss();
  // Runs while each menu is open, before the user acts (a test serves the queue here as the
  // real menu's loop does, or changes the items under the open menu).
  std::function<void(const ShownMenu&)> WhileOpen;

  // --- what tests read ---
  const std::vector<ShownMenu>& Shown() const { return shown_; }
  // Popup requests refused because a menu was already open.
  int Refused() const { return refused_; }
  // The captions of the entries at the top level of `model`, in order.
  static std::vector<std::string> Captions(const MenuModel& model);

 private:
  std::vector<std::optional<std::string>> actions_;  // a caption to click, or nothing: dismiss
  std::vector<ShownMenu> shown_;
  int refused_ = 0;
  bool open_ = false;
  bool closed_ = false;
};

}  // namespace platform
