#pragma once
// Windowed controls: a control of a dialog realised by a native control of the desktop
// (platform/windows/native_controls.h). It sits in a parent (the form, a panel, a scroll
// box) at bounds in the parent's client pixels, follows the parent's resizing by its anchors
// or alignment, takes the parent's font and colour unless given its own, and hears what the
// user does through its window's messages, served from our queue like any other.
//
// What the program sets never fires the events the user's actions fire (a list box's
// OnClick, a combo box's OnChange); the exceptions are stated where they apply (an edit
// box's OnChange). While a stored form is being read nothing is shown: the whole state goes
// to the desktop once the control is loaded.
#include <memory>
#include <string>

#include "platform/components/anchors.h"
#include "platform/components/class_info.h"
#include "platform/components/color.h"
#include "platform/components/component.h"
#include "platform/components/control_parent.h"
#include "platform/components/event.h"
#include "platform/components/font.h"
#include "platform/windows/native_controls.h"

namespace platform {

class TAction;
class TForm;
class WindowSystem;

class TWinControl : public TComponent, public TControlParent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  // A control owned by a form (or another holder of controls) stands in it from the start.
  TWinControl(TComponent* AOwner, ControlKind Kind);
  ~TWinControl() override;

  ControlKind Kind() const { return FKind; }
  // The control's window: 0 while it has no parent with a window.
  HWND Handle() const { return FHandle; }

  // --- place ---
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A stored form may place a control anywhere: its right and bottom edges saturate at the
  // end of the range, while Left, Top, Width and Height keep what was given.
  TRect BoundsRect() const { return Place().Edges(); }
  TPlace Place() const { return {FLeft, FTop, FWidth, FHeight}; }
  // Places the control (negative sizes count as 0); the anchors start from here.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  int ClientWidth() const override { return FWidth; }
  int ClientHeight() const override { return FHeight; }
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  // --- parent ---
  TControlParent* Parent() const { return FParent; }
  // Joins Value's children (last in z-order and focus order), leaving the previous parent.
  void SetParent(TControlParent* Value);
  // The form the control stands in, through its parents; null when there is none.
  TForm* ParentForm() const;
  // In a stored form a control stands inside the panel or scroll box that encloses it.
  void SetParentComponent(TComponent* AParent) override;
  TComponent* GetParentComponent() const override;
  TControlParent* Container() const override { return FParent; }
  bool AcceptsControls() const override { return false; }

  // --- state ---
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // The caption of labels, panels and buttons, the text of an edit box: one string.
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { SetField(FHint, Value); }

  // Owned. A change of it makes ParentFont false; with ParentFont the control shows its
  // parent's font and follows its changes.
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsFontStored() const { return !FParentFont; }
  bool IsColorStored() const { return !FParentColor; }
  // What an action gives the control is not stored with it.
  bool IsCaptionStored() const;
  bool IsEnabledStored() const;
  // Likewise for the background colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  // The position among its siblings in the focus order; setting it moves the control there
  // (clamped) and renumbers the siblings. While a stored form is read the numbers are kept as
  // read and the order follows them.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);
  // Whether Tab stops at the control.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // The action the control shows (caption, enabled state, visibility, hint) and runs when
  // clicked; cleared when the action goes.
  TAction* Action() const { return FAction; }
  void SetAction(TAction* Value);
  // The action changed: the control takes its values again.
  virtual void ActionChanged();

  // Whether Enter, while the control has the keyboard focus, is the control's own: then it
  // presses no button of the form.
  virtual bool WantsReturn() const { return false; }

  // Runs OnClick; a control without OnClick runs its action.
  virtual void Click();
  TNotifyEvent OnClick;

  // The control's window handler: the user's notifications (CN_USER*) arrive here.
  virtual void WndProc(TMessage& Message);

  // --- TControlParent ---
  HWND ParentHandle() const override { return FHandle; }
  const TFont& ChildFont() const override { return *FFont; }
  TColor ChildColor() const override { return FColor; }
  TComponent& ParentComponent() override { return *this; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BeforeDestruction() override;

 protected:
  // Fills in what the desktop shows. Overrides add their own parts to the base's.
  virtual void FillState(ControlState& State) const;
  // Hands the state to the desktop; makes the native side first when the parent has a
  // window. Nothing is shown while the control is being read, or while NativeSuspended.
  void UpdateNative();
  // The last line of every concrete constructor: from here on the control is whole and its
  // native side may be made.
  void ControlCreated();
  virtual bool NativeSuspended() const { return false; }
  // Whether the control shows its colour (or lets the parent show through).
  virtual bool ShowsBackground() const { return true; }

  // The user's notifications.
  virtual void UserClick() { Click(); }
  virtual void UserSelect(int /*Index*/) {}
  virtual void UserEdit() {}

  // After the change of the text, the font or the bounds.
  virtual void TextChanged() {}
  virtual void FontChanged() {}
  virtual void BoundsChanged() {}

  // Expires when the control is destroyed: whoever runs the control's events keeps one to
  // know whether the control survived them.
  std::weak_ptr<const int> Life() const { return FLife; }

 private:
  friend class TControlParent;
  void CreateHandle();
  void DestroyHandle();
  void RememberAnchorOrigin();
  void FollowParent(const TPlace& Place);  // given by the parent's alignment or anchors
  void TakeParentFont();
  void TakeParentColor();
  void AdoptAction();

  ControlKind FKind;
  bool FCreated = false;
  HWND FHandle = 0;
  WindowSystem* FWindowSystem = nullptr;  // the one the window was made in
  TControlParent* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAnchors FAnchors = kDefaultAnchors;
  TAnchorOrigin FAnchorOrigin;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  std::string FText;
  std::string FHint;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  int FTabOrder = 0;
  bool FTabStop = false;
  TAction* FAction = nullptr;
  std::shared_ptr<const int> FLife = std::make_shared<const int>(0);
};

// The ControlFont a TFont describes.
ControlFont ToControlFont(const TFont& Font);

// Publishing helpers for the concrete classes, in the order a stored form lists them.
template <class C>
ClassBuilder<C>& PublishFont(ClassBuilder<C>& builder) {
  return builder.Object("Font", &TWinControl::Font)
      .StoredIf(&TWinControl::IsFontStored)
      .Boolean("ParentFont", &TWinControl::ParentFont, &TWinControl::SetParentFont, true);
}
template <class C>
ClassBuilder<C>& PublishColor(ClassBuilder<C>& builder, TColor def, bool parentColorDefault) {
  return builder.Color("Color", &TWinControl::Color, &TWinControl::SetColor, def)
      .StoredIf(&TWinControl::IsColorStored)
      .Boolean("ParentColor", &TWinControl::ParentColor, &TWinControl::SetParentColor, parentColorDefault);
}
template <class C>
ClassBuilder<C>& PublishTabOrder(ClassBuilder<C>& builder, bool tabStopDefault) {
  return builder.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
      .Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, tabStopDefault);
}

}  // namespace platform
