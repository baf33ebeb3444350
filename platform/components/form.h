#pragma once
// Forms: top-level windows as components, built from their stored form resource, with a
// replaceable message handler through which every message of the window passes. A form
// holds windowed controls (its client area is their parent) and may run as a modal dialog.
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/components/control_parent.h"
#include "platform/components/event.h"
#include "platform/components/font.h"
#include "platform/windows/window_procedures.h"

namespace platform {

enum TBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TPosition : std::uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
// Modal results; a button with mrOk is pressed by Enter and one with mrCancel by Escape
// when the form names no Default or Cancel button.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

// Posted to a form's window by Release: the form is destroyed when it is served.
inline constexpr UINT CM_RELEASE = CM_BASE + 33;

class TForm : public TComponent, public TControlParent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  HWND Handle() const { return FHandle; }

  // The window system holds the window's bounds and visibility; the form only asks. The
  // bounds are those of the client area (a frame, when the window has one, lies around it).
  int Left() const { return Bounds().Left; }
  int Top() const { return Bounds().Top; }
  int Width() const { return Bounds().Width(); }
  int Height() const { return Bounds().Height(); }
  TRect BoundsRect() const { return Bounds(); }
  int ClientWidth() const override { return Width(); }
  int ClientHeight() const override { return Height(); }
  void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetClientWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetClientHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
  // One move of the window; its handler hears WM_WINDOWPOSCHANGED (and WM_MOVE) at once.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const;
  // Showing fires OnShow, then places the window by Position, then shows it.
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // A modal form's close sets the modal result mrCancel (unless one is set), which ends its
  // modal loop; ShowModal asks OnClose then. Any other form asks OnClose now: the main
  // form's close ends the application's loop; another form hides (caHide) or hides and is
  // released (caFree); caNone keeps it open.
  void Close();
  // Destroys the form once the message this posts is served: never while its own handlers
  // run, and after the code that showed it has returned. A form without an owner cannot
  // release itself: whoever holds it destroys it.
  void Release();

  // Shows the form and serves messages in a loop of its own until ModalResult is set (a
  // handler sets it, a button with a ModalResult is clicked, the window's close box gives
  // mrCancel). Then OnClose is asked (caNone goes on with the loop; caFree releases the
  // form, which stays readable until our queue is next served), the form is hidden and the
  // result is answered. The loop also ends, with mrCancel and without OnClose, when the form
  // is hidden or destroyed or the application terminates. Meanwhile the message queue keeps
  // being served and every other visible window of the program is disabled: it goes on
  // showing but takes no input. Fails for a form that is visible already.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  // Whether ShowModal is running for this form.
  bool Modal() const { return FModal; }

  // Title, frame and stacking of the window: bsNone has no frame (layered windows need
  // that); any other style has a title bar with a close box and a border.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  // poScreenCenter and poDesktopCenter centre the window on the primary monitor each time
  // it is shown; the other positions leave it where it is.
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // The default font of the form's controls (those with ParentFont). Owned.
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  // Stored only when it differs from a new font.
  bool IsFontStored() const;

  // --- TControlParent ---
  HWND ParentHandle() const override { return FHandle; }
  const TFont& ChildFont() const override { return *FFont; }
  TColor ChildColor() const override { return clBtnFace; }
  TComponent& ParentComponent() override { return *this; }
  // Hands the focus order of the controls to the desktop.
  void FocusOrderChanged() override;

  // Every message of the window passes through WindowProc; it starts as WndProc and may be
  // replaced (and later restored) by whoever takes over the window.
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;

  // Fires OnCreate once the stored form is read; errors go to the application's report.
  virtual void AfterConstruction();
  void Loaded() override;
  void BeforeDestruction() override;

 protected:
  // Reads "forms/<class name>.form" when the executable holds one.
  void ReadFormResource();
  template <class T>
  friend T* CreateForm(TComponent& owner);

 private:
  TRect Bounds() const;
  void DestroyHandle();
  void ApplyStyle();
  void PlaceByPosition();
  // Ends a modal loop: asks OnClose; false when it answered caNone.
  bool CloseModal();
  // Enter or Escape that no control used (CN_USERDIALOGKEY), `focused` the control's window
  // that has the keyboard focus: Enter clicks a focused button, does nothing in a control
  // that wants it, else clicks the default button; Escape clicks the cancel button. Only a
  // button that is visible and enabled, in visible and enabled containers, is clicked.
  void DialogKey(WPARAM key, HWND focused);

  HWND FHandle = 0;
  bool FShowing = false;
  bool FModal = false;
  int FModalResult = 0;
  // Shared with a running modal loop, so that it can tell the form is gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::string FCaption;
  TBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TPosition FPosition = poDesigned;
  std::unique_ptr<TFont> FFont;
};

// Builds a form of class T owned by `owner`, reads its stored form and fires OnCreate.
template <class T>
T* CreateForm(TComponent& owner) {
  T* form = NewComponent<T>(owner);
  form->ReadFormResource();
  form->AfterConstruction();
  return form;
}

}  // namespace platform
