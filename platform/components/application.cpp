#include "platform/components/application.h"

#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/windows/file_dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/window_system.h"

namespace platform {

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<Desktop> desktop)
    : TComponent(nullptr), FWindows(std::make_unique<WindowSystem>(std::move(desktop))) {
  Application = this;
  FWindows->OnException = [this](const std::exception& e) { HandleException(e); };
  FWindows->desktop().OnEndSession = [this] { EndSession(); };
  FWindows->desktop().OnDisplayLost = [this] { DisplayLost(); };
  FWindows->desktop().OnSaveSession = [this] { SaveSession(); };
}

void TApplication::SaveSession() {
  try {
    if (OnSaveSession) OnSaveSession();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

// The session ends the program: the main form closes as from its menu, and the loop ends
// whatever the form's OnClose answered (the session would not wait for it anyway).
void TApplication::EndSession() {
  FEnding = true;
  try {
    if (FMainForm) FMainForm->Close();
  } catch (const std::exception& e) {
    HandleException(e);
  }
  Terminate();
}

// The process ends right after this: the forms go now so that they can save what they keep.
void TApplication::DisplayLost() {
  FEnding = true;
  Terminate();
  try {
    DestroyForms();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TApplication::DestroyForms() {
  FMainForm = nullptr;
  while (ComponentCount() > 0) RemoveComponent(Components(ComponentCount() - 1)).reset();
}

TApplication::~TApplication() {
  // The forms go while the window system they live in still exists.
  TComponent::BeforeDestruction();
  FWindows->desktop().OnEndSession = nullptr;
  FWindows->desktop().OnDisplayLost = nullptr;
  FWindows->desktop().OnSaveSession = nullptr;
  FWindows.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (FMainForm && !FTerminated) {
    // The first showing runs the main window's OnShow outside any loop: give it the same
    // boundary the loop gives every message.
    try {
      FMainForm->Show();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
  if (FTerminated) return;
  FWindows->desktop().RunLoop([this] { return FTerminated; });
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  // A menu's or a dialog's loop would keep the program from ending.
  CloseOpenMenu();
  CloseOpenFileDialog();
  FWindows->desktop().WakeUp();  // let a waiting loop see it
}

void TApplication::ProcessMessages() {
  while (FWindows->DispatchOne()) {
  }
}

void TApplication::HandleException(const std::exception& e) {
  if (FEnding) {
    ReportWhileEnding(e.what());
    return;
  }
  FWindows->desktop().ShowErrorReport(Title, e.what());
  // The ending began while the box was up and closed it: the message may not have been read.
  if (FEnding) ReportWhileEnding(e.what());
}

void TApplication::ReportWhileEnding(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Title.c_str(), message.c_str());
  std::fflush(stderr);
  if (!OnEndingError) return;
  try {
    OnEndingError(message);
  } catch (...) {
    // The message is on standard error already; the ending goes on.
  }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

}  // namespace platform
