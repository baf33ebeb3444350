// The application on the Qt desktop with one form, for tests of how the session ends it. It
// appends what happens to the file named by its first argument; the second names the case:
//   plain        the form closes and saves nothing
//   stuck-save   the form's save on destruction hangs for a minute (a folder that does not answer)
//   open-report  a box of the standard error report is up when the ending begins, and the
//                form's save fails
//   spawn-env    starts a command that writes its environment to "<log>.env", then ends
//   late-signal  once the ending is over and the application gone, a SIGHUP of the same
//                ending reaches the process before it exits
#include <csignal>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/components/application.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/runtime/errors.h"
#include "platform/windows/window_system.h"

using namespace platform;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string logFile = argv[1];
  const std::string mode = argv[2];
  const auto note = [&logFile](const std::string& line) { std::ofstream(logFile, std::ios::app) << line << "\n"; };
  const std::thread::id guiThread = std::this_thread::get_id();

  auto owned = std::make_unique<TApplication>(CreateQtDesktop(argc, argv));
  TApplication& application = *owned;
  application.Title = "probe";
  TForm* form = application.CreateForm<TForm>();
  form->OnClose = TCloseEvent([&](TObject*, TCloseAction&) {
    note(std::this_thread::get_id() == guiThread ? "close on the GUI thread" : "close on another thread");
  });
  if (mode == "stuck-save") {
    form->OnDestroy = TNotifyEvent([&](TObject*) {
      note("saving");
      std::this_thread::sleep_for(std::chrono::minutes(1));
      note("saved");
    });
  } else if (mode == "open-report") {
    form->OnDestroy = TNotifyEvent([](TObject*) { throw Exception("Unable to write to the probe's settings"); });
  }

  WindowParams utility;
  utility.kind = WindowParams::Kind::Utility;
  const HWND starter = CreateWindowHandle(utility, [&](TMessage& m) {
    if (m.Msg != WM_USER) return;
    note("ready");
    if (mode == "open-report") throw Exception("Something failed before the ending");
    if (mode == "spawn-env") {
      WindowSystem::Current().desktop().Spawn("/bin/sh", {"-c", "env > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", logFile + ".env"});
      application.Terminate();
    }
  });
  PostMessage(starter, WM_USER, 0, 0);
  application.Run();
  note("loop ended");
  DestroyWindow(starter);
  if (mode == "late-signal") {
    owned.reset();
    raise(SIGHUP);
    note("after a late signal");
  }
  return 0;
}
