#include "platform/components/form.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include "platform/components/application.h"
#include "platform/components/class_info.h"
#include "platform/components/form_resource.h"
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
          .Event("OnCreate", &TForm::OnCreate)
          .Event("OnShow", &TForm::OnShow)
          .Event("OnDestroy", &TForm::OnDestroy)
          .Event("OnClose", &TForm::OnClose)
          .Build();
  return info;
}

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {
  WindowProc = [this](TMessage& m) { WndProc(m); };
  WindowParams params;
  params.kind = WindowParams::Kind::Host;
  params.bounds = TRect{0, 0, 320, 240};
  FHandle = CreateWindowHandle(params, [this](TMessage& m) {
    // Copied: whoever holds WindowProc may replace it while it runs.
    const TWndMethod proc = WindowProc;
    if (proc) proc(m);
  });
}

TForm::~TForm() { DestroyHandle(); }

void TForm::DestroyHandle() {
  *FAlive = false;
  if (!FHandle) return;
  const HWND wnd = FHandle;
  FHandle = 0;
  // WM_DESTROY still passes through whoever has taken over WindowProc.
  if (WindowSystem::Exists()) DestroyWindow(wnd);
}

TRect TForm::Bounds() const { return FHandle ? GetWindowBounds(FHandle) : TRect{}; }

namespace {

// Coordinates near the ends of the integer range (a stored form may hold any of them) must
// not wrap around: sums saturate instead.
int Saturated(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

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
  if (FHandle && FWindowState != wsMinimized) ShowWindow(FHandle, SW_SHOW);
  if (failure) std::rethrow_exception(failure);
}

void TForm::Close() {
  const bool isMain = Application && Application->MainForm() == this;
  TCloseAction action = isMain ? caFree : caHide;
  OnClose(this, action);
  if (action == caNone) return;
  if (isMain) {
    Application->Terminate();
  } else if (action == caHide || action == caFree) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    Hide();
  }
}

int TForm::ShowModal() {
  FModalResult = mrNone;
  const std::shared_ptr<bool> alive = FAlive;
  try {
    Show();
  } catch (...) {
    if (*alive) Hide();  // no loop runs for a dialog whose showing failed
    throw;
  }
  WindowSystem::Current().desktop().RunLoop([this, alive] {
    return !*alive || FModalResult != mrNone || !Visible() || (Application && Application->Terminated());
  });
  if (!*alive) return mrCancel;
  if (FModalResult == mrNone) FModalResult = mrCancel;
  Hide();
  return FModalResult;
}

void TForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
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
  }
  TComponent::BeforeDestruction();
}

}  // namespace platform
