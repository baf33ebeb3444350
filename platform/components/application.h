#pragma once
// The application object: it installs the window system on a desktop, owns the forms, runs
// the message loop until the main form closes, and shows errors that reach the loop.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/components/form.h"

namespace platform {

class Desktop;
class WindowSystem;

class TApplication : public TComponent {
 public:
  explicit TApplication(std::unique_ptr<Desktop> desktop);
  ~TApplication() override;

  // The first form created becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = platform::CreateForm<T>(*this);
    if (!FMainForm) FMainForm = form;
    return form;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and serves messages until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Serves waiting messages until the queue is empty.
  void ProcessMessages();

  // The standard error report: the message is shown to the user and the program goes on.
  // While the program is ending (below) nobody may be there to dismiss a box: the message is
  // written to standard error as "<Title>: <message>" and handed to OnEndingError instead.
  void HandleException(const std::exception& e);

  // Whether the session (a termination signal, the session manager) or the loss of the
  // display is ending the program. An ordinary close of the main form is not an ending.
  bool Ending() const { return FEnding; }
  // Told of every error reported while ending, after it is written to standard error (the
  // program adds it to its error log). Its own errors are dropped.
  std::function<void(const std::string& message)> OnEndingError;

  // Called when the session asks the program to save what it keeps (the program goes on);
  // an error it raises gets the standard error report.
  std::function<void()> OnSaveSession;

  // Destroys every form, last created first (each fires its OnDestroy).
  void DestroyForms();

  std::string Title = "dock";
  WindowSystem& Windows() { return *FWindows; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void EndSession();
  void SaveSession();
  void DisplayLost();
  void ReportWhileEnding(const std::string& message);

  std::unique_ptr<WindowSystem> FWindows;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FEnding = false;
};

// The one application of the process while it exists.
extern TApplication* Application;

}  // namespace platform
