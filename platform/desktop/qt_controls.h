#pragma once
// The controls service of the real desktop: each control is a Qt widget inside its host
// window's widget (or inside a panel's or scroll box's widget), placed at the bounds it is
// given. What the user does is posted to the control's window; Qt's own signals for changes
// made by the program are held back.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/windows/native_controls.h"

namespace platform {

class QtControls : public NativeControls {
 public:
  // `hostWidget` finds the widget of a host window (null for an unknown one).
  explicit QtControls(std::function<QWidget*(HWND)> hostWidget);
  ~QtControls() override;

  void Apply(HWND control, const ControlState& state) override;
  std::string EditText(HWND control) const override;
  TPoint TextExtent(const ControlFont& font, const std::string& text) const override;
  void SetFocusOrder(HWND host, const std::vector<HWND>& order) override;

  // --- made by the desktop with the control's window ---
  void Create(HWND control, HWND parent, ControlKind kind);
  // `deleteWidget` false: the widget is only forgotten (the display is gone: no X calls).
  void Destroy(HWND control, bool deleteWidget = true);

  // The control whose widget is `widget` or holds it (a combo box's inner parts); 0 for a
  // widget that is no control's.
  static HWND ControlOf(const QWidget* widget);

 private:
  struct Entry {
    ControlKind Kind = ControlKind::Panel;
    HWND Parent = 0;
    QPointer<QWidget> Widget;  // goes with its parent's widget
    bool Applied = false;
    ControlState Last;
  };
  QWidget* ChildArea(HWND parent) const;

  std::function<QWidget*(HWND)> hostWidget_;
  std::map<HWND, Entry> entries_;
};

}  // namespace platform
