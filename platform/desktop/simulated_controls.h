#pragma once
// The controls of the simulated desktop: each control is a record of what it shows, and a
// test acts on it as the user would (clicks a button, chooses an item, types), which posts
// the control's notification to our queue exactly as the real desktop does.
#include <map>
#include <string>
#include <vector>

#include "platform/windows/native_controls.h"

namespace platform {

class SimulatedControls : public NativeControls {
 public:
  struct Record {
    ControlKind Kind = ControlKind::Panel;
    HWND Parent = 0;
    int Applies = 0;       // how many states the program applied; nothing shows before the first
    ControlState Program;  // the state the program applied last
    ControlState Shown;    // what the user sees: that state with the user's typing and choice
  };

  // --- NativeControls ---
  void Apply(HWND control, const ControlState& state) override;
  std::string EditText(HWND control) const override;
  // A fixed-pitch face: every character is half the pixel height wide (rounded up), a line
  // is the pixel height + 2 high; the pixel height is the font's Height without its sign.
  TPoint TextExtent(const ControlFont& font, const std::string& text) const override;
  void SetFocusOrder(HWND host, const std::vector<HWND>& order) override;

  // --- made by the simulated desktop with the control's window ---
  void Create(HWND control, HWND parent, ControlKind kind);
  void Destroy(HWND control);

  // --- what the user does; false (and nothing posted) when the control cannot be reached ---
  // A mouse click on a button or speed button.
  bool Click(HWND control);
  // Chooses item `index` of a list box or combo box (by mouse or keys); also the one that is
  // selected already. False for an index outside the items.
  bool Select(HWND control, int index);
  // Keystrokes at the end of an edit box's text, one notification for each character.
  bool Type(HWND control, const std::string& text);
  // Selects the whole text of an edit box and deletes it: one notification, if it held any.
  bool ClearText(HWND control);
  // The Tab key in host window `host`: the focus moves to the next control of its focus
  // order that can be reached (from the last one back to the first). Answers it, or 0.
  HWND Tab(HWND host);
  // Enter (VK_RETURN) or Escape (VK_ESCAPE) in host window `host`: none of these controls
  // uses them, so the host hears CN_USERDIALOGKEY with the focused control of its focus order.
  bool PressKey(HWND host, WPARAM key);

  // --- what tests read ---
  const Record* Find(HWND control) const;
  // Visible and enabled, and so is every parent up to a visible, enabled host window.
  bool Reachable(HWND control) const;
  std::vector<HWND> Children(HWND parent) const;
  std::vector<HWND> FocusOrder(HWND host) const;
  // The control that has the keyboard focus (the last one the user acted on), or 0.
  HWND Focused() const { return focused_; }

 private:
  Record* Editable(HWND control, ControlKind kind);
  void Focus(HWND control);

  std::map<HWND, Record> records_;
  std::map<HWND, std::vector<HWND>> focusOrders_;
  HWND focused_ = 0;
};

}  // namespace platform
