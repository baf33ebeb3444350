// A program on the Qt desktop that opens a popup menu and keeps it open; it records, into the
// file named by its argument, when the menu is shown and how the program ends.
#include <fstream>
#include <string>

#include "platform/components/application.h"
#include "platform/components/popup_menu.h"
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
    auto* menu = NewComponent<TPopupMenu>(*form);
    auto* item = NewComponent<TMenuItem>(*form);
    item->SetCaption("Close");
    item->OnClick = TNotifyEvent([&](TObject*) { log("clicked"); });
    menu->Items()->Add(item);

    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    bool told = false;
    const HWND opener = CreateWindowHandle(params, [&](TMessage& m) {
      if (m.Msg != WM_USER) return;
      menu->Popup(200, 200);
      log("popup returned");
    });
    SetTimer(opener, 1, 50, [&](HWND, UINT, std::uintptr_t, std::uint32_t) {
      if (menu->IsOpen() && !told) {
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
