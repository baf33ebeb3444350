/*
 * Keeps two states for each control, the one the program applied last and the one the user sees,
 * and lets user actions change only the second. Clicks, choices and typing first check that the
 * control can be reached, then update the shown state and the focus and post a message to the
 * control, so the program reacts once the queue is served. A control needs Create and a first
 * Apply before such an action can succeed.
 */
#include "platform/desktop/simulated_controls.h"

#include <algorithm>
#include <cstdint>

#include "platform/windows/window_system.h"

namespace platform {

void SimulatedControls::Apply(HWND control, const ControlState& state) {
  const auto it = records_.find(control);
  if (it == records_.end()) return;
  Record& r = it->second;
  ControlState shown = state;
  if (r.Applies > 0) {
    // What the user changed stays until the program sets another value.
    if (state.Text == r.Program.Text) shown.Text = r.Shown.Text;
    // The items must be the same too, since an old index could mean another item in a new list.
    if (state.ItemIndex == r.Program.ItemIndex && state.Items == r.Program.Items) shown.ItemIndex = r.Shown.ItemIndex;
  }
  r.Program = state;
  r.Shown = std::move(shown);
  ++r.Applies;
}

std::string SimulatedControls::EditText(HWND control) const {
  const Record* r = Find(control);
  return r ? r->Shown.Text : std::string();
}

TPoint SimulatedControls::TextExtent(const ControlFont& font, const std::string& text) const {
  // In 64 bits: a stored font may be of any height.
  const std::int64_t pixels = font.Height < 0 ? -std::int64_t{font.Height} : font.Height;
  // A height of -13 and a text of size 3 give (13 + 1) / 2 = 7 for each character, so 21 wide and
  // 15 high.
  return {Saturated(static_cast<std::int64_t>(text.size()) * ((pixels + 1) / 2)), Saturated(pixels + 2)};
}

void SimulatedControls::SetFocusOrder(HWND host, const std::vector<HWND>& order) { focusOrders_[host] = order; }

void SimulatedControls::Create(HWND control, HWND parent, ControlKind kind) {
  Record r;
  r.Kind = kind;
  r.Parent = parent;
  records_[control] = std::move(r);
}

void SimulatedControls::Destroy(HWND control) {
  records_.erase(control);
  // Focused() must not go on answering a control that is gone.
  if (focused_ == control) focused_ = 0;
}

const SimulatedControls::Record* SimulatedControls::Find(HWND control) const {
  const auto it = records_.find(control);
  return it == records_.end() ? nullptr : &it->second;
}

bool SimulatedControls::Reachable(HWND control) const {
  HWND wnd = control;
  // Controls nest a few levels at most; the bound only guards against a cycle.
  for (int depth = 0; depth < 64; ++depth) {
    const Record* r = Find(wnd);
    // A handle without a record is taken for the host window; it ends the walk, and the window
    // system answers for it.
    if (!r) return IsWindowVisible(wnd) && IsWindowEnabled(wnd);
    if (r->Applies == 0 || !r->Shown.Visible || !r->Shown.Enabled) return false;
    wnd = r->Parent;
  }
  return false;
}

std::vector<HWND> SimulatedControls::Children(HWND parent) const {
  std::vector<HWND> out;
  for (const auto& [wnd, r] : records_)
    if (r.Parent == parent) out.push_back(wnd);
  return out;
}

std::vector<HWND> SimulatedControls::FocusOrder(HWND host) const {
  const auto it = focusOrders_.find(host);
  return it == focusOrders_.end() ? std::vector<HWND>{} : it->second;
}

// A control that is in no focus order does not take the focus: it stays where it was.
void SimulatedControls::Focus(HWND control) {
  for (const auto& [host, order] : focusOrders_)
    if (std::find(order.begin(), order.end(), control) != order.end()) focused_ = control;
}

SimulatedControls::Record* SimulatedControls::Editable(HWND control, ControlKind kind) {
  const auto it = records_.find(control);
  if (it == records_.end() || it->second.Kind != kind || !Reachable(control)) return nullptr;
  return &it->second;
}

bool SimulatedControls::Click(HWND control) {
  const Record* r = Find(control);
  if (!r || (r->Kind != ControlKind::Button && r->Kind != ControlKind::SpeedButton) || !Reachable(control))
    return false;
  Focus(control);
  return PostMessage(control, CN_USERCLICK, 0, 0);
}

bool SimulatedControls::Select(HWND control, int index) {
  const Record* found = Find(control);
  if (!found) return false;
  // Every kind but a combo box is asked for as a list box, so Editable turns down a button or an
  // edit box here.
  Record* r = Editable(control, found->Kind == ControlKind::ComboBox ? ControlKind::ComboBox : ControlKind::ListBox);
  if (!r || index < 0 || index >= static_cast<int>(r->Shown.Items.size())) return false;
  r->Shown.ItemIndex = index;
  Focus(control);
  return PostMessage(control, CN_USERSELECT, static_cast<WPARAM>(index), 0);
}

bool SimulatedControls::Type(HWND control, const std::string& text) {
  Record* r = Editable(control, ControlKind::Edit);
  if (!r) return false;
  Focus(control);
  for (const char c : text) {
    r->Shown.Text += c;
    // The messages wait in the queue while the text grows, so a handler served after Type("ab")
    // finds both characters at the first notification. If a post fails, what was added so far
    // stays.
    if (!PostMessage(control, CN_USEREDIT, 0, 0)) return false;
  }
  return true;
}

bool SimulatedControls::ClearText(HWND control) {
  Record* r = Editable(control, ControlKind::Edit);
  if (!r) return false;
  Focus(control);
  if (r->Shown.Text.empty()) return true;
  r->Shown.Text.clear();
  return PostMessage(control, CN_USEREDIT, 0, 0);
}

bool SimulatedControls::PressKey(HWND host, WPARAM key) {
  if (!IsWindowVisible(host) || !IsWindowEnabled(host)) return false;
  const std::vector<HWND> order = FocusOrder(host);
  const bool inHost = std::find(order.begin(), order.end(), focused_) != order.end();
  // A focus that lies in another host's order is not passed on; the host gets 0 instead.
  return PostMessage(host, CN_USERDIALOGKEY, key, static_cast<LPARAM>(inHost ? focused_ : 0));
}

HWND SimulatedControls::Tab(HWND host) {
  const std::vector<HWND> order = FocusOrder(host);
  if (order.empty()) return 0;
  const auto at = std::find(order.begin(), order.end(), focused_);
  // With no focus in this order the search starts at the last entry, so the first step lands on
  // index 0: for three controls, (2 + 1) % 3. The last step comes back to the start itself, so a
  // lone reachable control keeps the focus.
  const std::size_t start = at == order.end() ? order.size() - 1 : static_cast<std::size_t>(at - order.begin());
  for (std::size_t step = 1; step <= order.size(); ++step) {
    const HWND next = order[(start + step) % order.size()];
    if (Reachable(next)) {
      focused_ = next;
      return next;
    }
  }
  return 0;
}

}  // namespace platform
