#pragma once
// Forms: top-level windows as components, built from their stored form resource, with a
// replaceable message handler through which every message of the window passes.
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/components/event.h"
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
// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

class TForm : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  HWND Handle() const { return FHandle; }

  // The window system holds the window's bounds and visibility; the form only asks.
  int Left() const { return Bounds().Left; }
  int Top() const { return Bounds().Top; }
  int Width() const { return Bounds().Width(); }
  int Height() const { return Bounds().Height(); }
  // Frameless windows: the client area is the whole window.
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetClientWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetClientHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
  // One move of the window; its handler hears WM_WINDOWPOSCHANGED (and WM_MOVE) at once.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const;
  // Showing fires OnShow before the window appears.
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Asks OnClose; the main form's close ends the application's loop, a modal form's close
  // ends its modal loop with mrCancel unless a result is set.
  void Close();

  // Shows the form and serves messages in a loop of its own until ModalResult is set (or
  // the form is closed, hidden or destroyed; then mrCancel), hides it and answers the
  // result. The message queue keeps being served meanwhile.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }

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
  void BeforeDestruction() override;

 protected:
  // Reads "forms/<class name>.form" when the executable holds one.
  void ReadFormResource();
  template <class T>
  friend T* CreateForm(TComponent& owner);

 private:
  TRect Bounds() const;
  void DestroyHandle();

  HWND FHandle = 0;
  bool FShowing = false;
  int FModalResult = 0;
  // Shared with a running modal loop, so that it can tell the form is gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::string FCaption;
  TBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TPosition FPosition = poDesigned;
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
