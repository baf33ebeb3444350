#pragma once
// Forms: top-level windows as components, built from their stored form resource, with a
// replaceable message handler through which every message of the window passes.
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
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

class TForm : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  HWND Handle() const { return FHandle; }

  int Left() const { return FBounds.Left; }
  int Top() const { return FBounds.Top; }
  int Width() const { return FBounds.Width(); }
  int Height() const { return FBounds.Height(); }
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

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Asks OnClose; the main form's close ends the application's loop.
  void Close();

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
  void SyncBounds();
  void DestroyHandle();

  HWND FHandle = 0;
  TRect FBounds;
  bool FVisible = false;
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
