#include "platform/components/application.h"

#include "platform/desktop/desktop.h"
#include "platform/windows/menus.h"
#include "platform/windows/window_system.h"

namespace platform {

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<Desktop> desktop)
    : TComponent(nullptr), FWindows(std::make_unique<WindowSystem>(std::move(desktop))) {
  Application = this;
  FWindows->OnException = [this](const std::exception& e) { HandleException(e); };
  FWindows->desktop().OnEndSession = [this] {
    if (FMainForm) FMainForm->Close();
    else Terminate();
  };
  // The process ends right after this: the forms go now so that they can save what they keep.
  FWindows->desktop().OnDisplayLost = [this] {
    Terminate();
    DestroyForms();
  };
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
  FWindows.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (FMainForm && !FTerminated) FMainForm->Show();
  if (FTerminated) return;
  FWindows->desktop().RunLoop([this] { return FTerminated; });
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  CloseOpenMenu();  // a menu's loop would keep the program from ending
  FWindows->desktop().WakeUp();  // let a waiting loop see it
}

void TApplication::ProcessMessages() {
  while (FWindows->DispatchOne()) {
  }
}

void TApplication::HandleException(const std::exception& e) {
  FWindows->desktop().ShowErrorReport(Title, e.what());
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

}  // namespace platform
