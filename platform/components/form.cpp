#include "platform/components/form.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include "platform/components/application.h"
#include "platform/components/button.h"
#include "platform/components/class_info.h"
#include "platform/components/form_resource.h"
#include "platform/components/win_control.h"
#include "platform/windows/window_system.h"

namespace platform {

const ClassInfo& TForm::StaticClass() {
  static const ClassInfo info =
      ClassBuilder<TForm>("TForm", &TComponent::StaticClass())
          .Integer("Left", &TForm::Left, &TForm::SetLeft)
          .Integer("Top", &TForm::Top, &TForm::SetTop)
          .Integer("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth)
          .Integer("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight)
          .Enumeration("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle,
                       {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSizeable)
          .String("Caption", &TForm::Caption, &TForm::SetCaption)
          .Enumeration("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle,
                       {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, fsNormal)
          .Enumeration("Position", &TForm::Position, &TForm::SetPosition,
                       {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                        "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                       poDesigned)
          .Object("Font", &TForm::Font)
          .StoredIf(&TForm::IsFontStored)
          .Event("OnCreate", &TForm::OnCreate)
          .Event("OnShow", &TForm::OnShow)
          .Event("OnDestroy", &TForm::OnDestroy)
          .Event("OnClose", &TForm::OnClose)
          .Build();
  return info;
}

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = TNotifyEvent([this](TObject*) { ChildFontChanged(); });
  WindowProc = [this](TMessage& m) { WndProc(m); };
  WindowParams params;
  params.kind = WindowParams::Kind::Host;
  params.bounds = TRect{0, 0, 320, 240};
  params.caption = FCaption;
  params.frameless = FBorderStyle == bsNone;
  params.stayOnTop = FFormStyle == fsStayOnTop;
  FHandle = CreateWindowHandle(params, [this](TMessage& m) {
    // Copied: whoever holds WindowProc may replace it while it runs.
    const TWndMethod proc = WindowProc;
    if (proc) proc(m);
  });
}

TForm::~TForm() {
  DestroyHandle();
  ReleaseChildren();
}

void TForm::DestroyHandle() {
  *FAlive = false;
  if (!FHandle) return;
  // The controls' native sides live inside the window: they go first.
  DestroyChildHandles();
  const HWND wnd = FHandle;
  FHandle = 0;
  // WM_DESTROY still passes through whoever has taken over WindowProc.
  if (WindowSystem::Exists()) DestroyWindow(wnd);
}

TRect TForm::Bounds() const { return FHandle ? GetWindowBounds(FHandle) : TRect{}; }

void TForm::SetCaption(const std::string& Value) {
  if (SetField(FCaption, Value)) ApplyStyle();
}

void TForm::SetBorderStyle(TBorderStyle Value) {
  if (SetField(FBorderStyle, Value)) ApplyStyle();
}

void TForm::SetFormStyle(TFormStyle Value) {
  if (SetField(FFormStyle, Value)) ApplyStyle();
}

void TForm::ApplyStyle() {
  if (FHandle && WindowSystem::Exists()) SetWindowStyle(FHandle, FCaption, FBorderStyle == bsNone, FFormStyle == fsStayOnTop);
}

bool TForm::IsFontStored() const {
  const TFont fresh;
  return FFont->Name() != fresh.Name() || FFont->Height() != fresh.Height() || FFont->Style() != fresh.Style() ||
         FFont->Color() != fresh.Color() || FFont->Charset() != fresh.Charset();
}

void TForm::FocusOrderChanged() {
  if (!FHandle || IsLoading() || IsDestroying() || !WindowSystem::Exists()) return;
  std::vector<HWND> order;
  CollectFocusOrder(order);
  WindowSystem::Current().desktop().Controls().SetFocusOrder(FHandle, order);
}

void TForm::Loaded() {
  TComponent::Loaded();
  FocusOrderChanged();
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FHandle) return;
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // Right and bottom must stay representable. The position gives way and the size is kept:
  // the window's surface is made from the size, and a later move brings it back in view.
  ALeft = std::min(ALeft, std::numeric_limits<int>::max() - AWidth);
  ATop = std::min(ATop, std::numeric_limits<int>::max() - AHeight);
  if (TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight} == Bounds()) return;
  SetWindowBounds(FHandle, ALeft, ATop, AWidth, AHeight);
}

TPoint TForm::ClientToScreen(TPoint p) const {
  return {Saturated(std::int64_t{p.X} + Left()), Saturated(std::int64_t{p.Y} + Top())};
}

TPoint TForm::ScreenToClient(TPoint p) const {
  return {Saturated(std::int64_t{p.X} - Left()), Saturated(std::int64_t{p.Y} - Top())};
}

bool TForm::Visible() const { return FHandle && IsWindowVisible(FHandle); }

void TForm::SetVisible(bool Value) {
  if (!FHandle || Visible() == Value) return;
  if (!Value) {
    ShowWindow(FHandle, SW_HIDE);
    return;
  }
  if (FShowing) return;  // Show from inside OnShow
  FShowing = true;
  const std::shared_ptr<bool> alive = FAlive;
  // A handler that fails still leaves the window shown (what it did so far stays done), and
  // its error goes on to the caller's report.
  std::exception_ptr failure;
  try {
    OnShow(this);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  FShowing = false;
  PlaceByPosition();
  if (FHandle && FWindowState != wsMinimized) ShowWindow(FHandle, SW_SHOW);
  if (failure) std::rethrow_exception(failure);
}

void TForm::PlaceByPosition() {
  if (!FHandle || (FPosition != poScreenCenter && FPosition != poDesktopCenter)) return;
  const std::vector<TMonitor> monitors = WindowSystem::Current().Monitors();
  const TRect screen = monitors.front().Full;
  SetBounds(screen.Left + (screen.Width() - Width()) / 2, screen.Top + (screen.Height() - Height()) / 2, Width(),
            Height());
}

void TForm::Close() {
  if (FModal) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return;
  }
  const bool isMain = Application && Application->MainForm() == this;
  TCloseAction action = isMain ? caFree : caHide;
  OnClose(this, action);
  if (action == caNone) return;
  if (isMain) {
    Application->Terminate();
  } else if (action == caHide || action == caFree) {
    Hide();
    if (action == caFree) Release();
  }
}

void TForm::Release() {
  if (FHandle && WindowSystem::Exists()) PostMessage(FHandle, CM_RELEASE, 0, 0);
}

bool TForm::CloseModal() {
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caNone) return false;
  if (action == caFree) Release();
  return true;
}

int TForm::ShowModal() {
  if (Visible() || FModal) throw Exception("Cannot make a visible window modal");
  FModalResult = mrNone;
  const std::shared_ptr<bool> alive = FAlive;
  // The program's other windows take no input while the dialog is open; those that were
  // disabled here are enabled again however the loop ends.
  std::vector<HWND> disabled;
  for (const HWND wnd : WindowSystem::Current().HostWindows())
    if (wnd != FHandle && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
      EnableWindow(wnd, false);
      disabled.push_back(wnd);
    }
  struct Restore {
    TForm* form;
    const std::shared_ptr<bool>& alive;
    const std::vector<HWND>& windows;
    ~Restore() {
      if (*alive) form->FModal = false;
      for (const HWND wnd : windows)
        if (IsWindow(wnd)) EnableWindow(wnd, true);
    }
  } restore{this, alive, disabled};
  FModal = true;
  try {
    Show();
  } catch (...) {
    if (*alive) Hide();  // no loop runs for a dialog whose showing failed
    throw;
  }
  const auto ended = [this, &alive] {
    return !*alive || !Visible() || (Application && Application->Terminated());
  };
  for (;;) {
    WindowSystem::Current().desktop().RunLoop([this, &ended] { return ended() || FModalResult != mrNone; });
    if (ended()) break;
    if (CloseModal()) break;
    if (!*alive) break;  // OnClose destroyed the form
    FModalResult = mrNone;
  }
  if (!*alive) return mrCancel;
  if (FModalResult == mrNone) FModalResult = mrCancel;
  FModal = false;
  Hide();
  return FModalResult;
}

namespace {

// Every windowed control in `parent`, depth first in z-order.
void CollectControls(const TControlParent& parent, std::vector<TWinControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    out.push_back(parent.Controls(i));
    CollectControls(*parent.Controls(i), out);
  }
}

// Whether the user could click it: it and every container up to the form shown and enabled.
bool Operable(const TWinControl* control) {
  for (const TControlParent* p = control; p; p = p->Container()) {
    const auto* c = dynamic_cast<const TWinControl*>(p);
    if (!c) break;
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

// The operable button marked by `flag`, else the first operable one with `result`.
TButton* DialogButton(const std::vector<TWinControl*>& controls, bool (TButton::*flag)() const, int result) {
  TButton* byResult = nullptr;
  for (TWinControl* c : controls) {
    auto* button = dynamic_cast<TButton*>(c);
    if (!button || !Operable(button)) continue;
    if ((button->*flag)()) return button;
    if (!byResult && button->ModalResult() == result) byResult = button;
  }
  return byResult;
}

}  // namespace

void TForm::DialogKey(WPARAM key, HWND focused) {
  std::vector<TWinControl*> controls;
  CollectControls(*this, controls);
  const auto at = std::find_if(controls.begin(), controls.end(),
                               [focused](const TWinControl* c) { return focused && c->Handle() == focused; });
  TWinControl* const focusedControl = at == controls.end() ? nullptr : *at;
  TButton* target = nullptr;
  if (key == VK_RETURN) {
    if (focusedControl && focusedControl->WantsReturn()) return;
    target = dynamic_cast<TButton*>(focusedControl);
    if (!target || !Operable(target)) target = DialogButton(controls, &TButton::Default, mrOk);
  } else if (key == VK_ESCAPE) {
    target = DialogButton(controls, &TButton::Cancel, mrCancel);
  }
  if (target) target->Click();
}

void TForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      break;
    case WM_SIZE:
      Realign();
      break;
    case CN_USERDIALOGKEY:
      DialogKey(Message.WParam, static_cast<HWND>(Message.LParam));
      break;
    case CM_RELEASE:
      // Served from the queue: none of the form's handlers is running. The owner lets go
      // and the form is destroyed; nothing of it is touched after.
      if (TComponent* owner = Owner()) owner->RemoveComponent(this).reset();
      break;
    default:
      break;
  }
}

void TForm::ReadFormResource() {
  if (FindResource("forms/" + ClassName() + ".form")) InitComponentFromResource(*this, "forms/" + ClassName() + ".form");
}

void TForm::AfterConstruction() {
  try {
    OnCreate(this);
  } catch (const std::exception& e) {
    if (!Application) throw;
    Application->HandleException(e);
  }
}

void TForm::BeforeDestruction() {
  if (!IsDestroying()) {
    try {
      OnDestroy(this);
    } catch (const std::exception& e) {
      if (Application) Application->HandleException(e);
    }
    // The window goes before the components that may have taken it over.
    DestroyHandle();
    // Controls owned elsewhere must not keep a parent that is gone.
    ReleaseChildren();
  }
  TComponent::BeforeDestruction();
}

}  // namespace platform
