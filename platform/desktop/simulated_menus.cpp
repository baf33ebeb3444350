/*
 * Popup plays back queued user actions: an accepted call takes the front one, records the menu,
 * runs WhileOpen and then turns the caption into an entry id. A refused call uses up no action and
 * leaves no record. Close has an effect only while Popup is running.
 */
#include "platform/desktop/simulated_menus.h"

#include <stdexcept>

namespace platform {
namespace {

// Depth first: with A holding B, followed by a top-level B, the inner B is found.
const MenuEntry* FindByCaption(const std::vector<MenuEntry>& entries, const std::string& caption) {
  for (const MenuEntry& e : entries) {
    if (e.Caption == caption) return &e;
    if (const MenuEntry* inner = FindByCaption(e.Children, caption)) return inner;
  }
  return nullptr;
}

}  // namespace

std::optional<int> SimulatedMenus::Popup(const MenuModel& model, TPoint screen) {
  if (open_) {
    ++refused_;
    return std::nullopt;
  }
  std::optional<std::string> action;
  if (!actions_.empty()) {
    action = std::move(actions_.front());
    actions_.erase(actions_.begin());
  }
  shown_.push_back({model, screen, std::nullopt});
  const std::size_t index = shown_.size() - 1;
  open_ = true;
  closed_ = false;
  // Clears open_ on a throw too; otherwise every later Popup would be refused.
  struct Reset {
    bool& open;
    ~Reset() { open = false; }
  } reset{open_};
  // A copy: what runs here may open further menus, which grow shown_.
  if (WhileOpen) WhileOpen(ShownMenu(shown_[index]));
  std::optional<int> result;
  // A Close from WhileOpen discards the action already taken, so even an unknown caption does not
  // throw then.
  if (!closed_ && action) {
    // Searches the caller's model, not the recorded copy, so entries changed during WhileOpen
    // count.
    const MenuEntry* entry = FindByCaption(model.Entries, *action);
    // A test that clicks what is not there is wrong; say so instead of dismissing quietly.
    if (!entry) throw std::logic_error("The menu has no entry '" + *action + "'");
    if (entry->Choosable()) result = entry->Id;
  }
  shown_[index].Result = result;
  return result;
}

void SimulatedMenus::Close() {
  if (open_) closed_ = true;
}

void SimulatedMenus::Choose(std::string caption) { actions_.emplace_back(std::move(caption)); }

void SimulatedMenus::Dismiss() { actions_.emplace_back(std::nullopt); }

std::vector<std::string> SimulatedMenus::Captions(const MenuModel& model) {
  std::vector<std::string> out;
  for (const MenuEntry& e : model.Entries) out.push_back(e.Caption);
  return out;
}

}  // namespace platform
