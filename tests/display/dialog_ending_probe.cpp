// A program on the Qt desktop that opens the open-picture dialog and keeps it open; it records,
// into the file named by its argument, when the dialog is shown and how the program ends.
#include <fstream>
#include <string>

#include "platform/components/application.h"
#include "platform/components/open_picture_dialog.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"

using namespace platform;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  const auto log = [&out](const std::string& line) { std::ofstream(out, std::ios::app) << line << "\n"; };
  {
    TApplication app(CreateQtDesktop(argc, argv));
    TForm* form = app.CreateForm<TForm>();
    form->SetBounds(10, 10, 100, 100);
    auto* dialog = NewComponent<TOpenPictureDialog>(*form);
    dialog->SetFilter("Pictures|*.png;*.bmp");

    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    bool told = false;
    const HWND opener = CreateWindowHandle(params, [&](TMessage& m) {
      if (m.Msg != WM_USER) return;
      log(dialog->Execute() ? "chosen" : "execute returned false");
    });
    SetTimer(opener, 1, 50, [&](HWND, UINT, std::uintptr_t, std::uint32_t) {
      if (dialog->IsOpen() && !told) {
        told = true;
        log("open");
      }
    });
    PostMessage(opener, WM_USER, 0, 0);
    app.Run();
    log("loop ended");
    DestroyWindow(opener);
  }
  log("ended");
  return 0;
}
