// A program on the Qt desktop that records, into the file named by its argument, what it
// gets to do when its display goes away.
#include <fstream>
#include <string>

#include "platform/desktop/qt_desktop.h"
#include "platform/windows/window_system.h"

namespace {

// Tells whether the program's statics still stand. Built after the desktop, as the
// program's own statics are (class tables, the error log), it is destroyed at exit before
// anything the desktop registered with atexit runs.
bool g_staticsGone = false;
struct StaticWitness {
  ~StaticWitness() { g_staticsGone = true; }
};
StaticWitness& LateStatic() {
  static StaticWitness witness;
  return witness;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  platform::WindowSystem windows(platform::CreateQtDesktop(argc, argv));
  LateStatic();
  platform::WindowParams params;
  params.bounds = {10, 10, 110, 110};
  int destroyed = 0;
  const platform::HWND wnd = platform::CreateWindowHandle(params, [&](platform::TMessage& m) {
    if (m.Msg == platform::WM_DESTROY) ++destroyed;
  });
  platform::ShowWindow(wnd, platform::SW_SHOW);
  windows.desktop().OnEndSession = [&] { std::ofstream(out, std::ios::app) << "end session\n"; };
  windows.desktop().OnDisplayLost = [&] {
    // What an application does here: destroy its windows (the forms write their settings).
    platform::DestroyWindow(wnd);
    std::ofstream(out, std::ios::app) << "display lost, destroyed " << destroyed
                                      << (g_staticsGone ? ", statics gone\n" : ", statics alive\n");
  };
  std::ofstream(out, std::ios::app) << "ready\n";
  windows.desktop().RunLoop([] { return false; });
  return 0;
}
