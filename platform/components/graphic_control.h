#pragma once
// Windowless controls: a rectangle on a form (position and size in the form's client pixels)
// with visibility, enabled state, caption, font and hint, that has no window of its own.
// Whoever owns the window hands mouse messages to the control through Perform; the control
// turns them into its mouse events as an ordinary control does. Changes of bounds,
// visibility, enabled state, caption and font reach descendants through virtual hooks.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/components/class_info.h"
#include "platform/components/component.h"
#include "platform/components/event.h"
#include "platform/components/font.h"
#include "platform/windows/messages.h"

namespace platform {

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
// Elements of a shift state; the state keeps element i as bit i.
enum TShiftStateElement : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = unsigned;
inline constexpr TShiftState ShiftBit(TShiftStateElement e) { return 1u << e; }
// The shift state a mouse message's WParam (MK_* flags) describes.
TShiftState KeysToShiftState(WPARAM keys);

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
// Sender, shift state, the wheel's turn (WHEEL_DELTA a notch, positive away from the user), X, Y.
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int, int, int>;

class TGraphicControl : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // One change of the bounds; BoundsChanged follows when any of the four really changed
  // (also while the control is being loaded). Negative sizes count as 0.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Saturated: a stored control may stand anywhere in the integer range.
  TRect BoundsRect() const {
    return {FLeft, FTop, Saturated(std::int64_t{FLeft} + FWidth), Saturated(std::int64_t{FTop} + FHeight)};
  }
  TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  // Owned; every change of a value calls FontChanged.
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }

  // True from a button press on the control until its release.
  bool MouseCapture() const { return FMouseCapture; }
  // Expires when the control is destroyed: callers that run the control's events keep one
  // to know whether the control survived them.
  std::weak_ptr<const int> Life() const { return FLife; }

  // The control's message entry: runs the control's own handling of the message at once.
  // Mouse messages carry the point in the control's client coordinates (LParam's two
  // signed 16-bit words) and the MK_* flags in WParam.
  void Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  virtual void WndProc(TMessage& Message);

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

 protected:
  // Change notifications, each after the change.
  virtual void BoundsChanged() {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  virtual void CaptionChanged() {}
  virtual void FontChanged() {}

  virtual void Click() { OnClick(this); }
  virtual void DblClick() { OnDblClick(this); }
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseDown(this, Button, Shift, X, Y); }
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }
  virtual void MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }
  virtual void MouseWheel(TShiftState Shift, int Delta, int X, int Y) { OnMouseWheel(this, Shift, Delta, X, Y); }

 private:
  void ButtonDown(const TMessage& Message, TMouseButton Button, TShiftState Extra);
  void ButtonUp(const TMessage& Message, TMouseButton Button);

  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  bool FMouseCapture = false;
  bool FClicked = false;  // a left press on the control waits for its release
  std::string FCaption;
  std::string FHint;
  std::unique_ptr<TFont> FFont;
  std::shared_ptr<const int> FLife = std::make_shared<const int>(0);
};

// Publishes what most controls publish: Visible and Enabled (default True), Hint and the
// mouse events. Call it on the builder of a concrete class.
template <class C>
ClassBuilder<C>& PublishControlProperties(ClassBuilder<C>& builder) {
  return builder.Boolean("Enabled", &TGraphicControl::Enabled, &TGraphicControl::SetEnabled, true)
      .String("Hint", &TGraphicControl::Hint, &TGraphicControl::SetHint, std::string())
      .Boolean("Visible", &TGraphicControl::Visible, &TGraphicControl::SetVisible, true)
      .template Event<TNotifyEvent>("OnClick", &TGraphicControl::OnClick)
      .template Event<TNotifyEvent>("OnDblClick", &TGraphicControl::OnDblClick)
      .template Event<TMouseEvent>("OnMouseDown", &TGraphicControl::OnMouseDown)
      .template Event<TMouseMoveEvent>("OnMouseMove", &TGraphicControl::OnMouseMove)
      .template Event<TMouseEvent>("OnMouseUp", &TGraphicControl::OnMouseUp);
}

}  // namespace platform
