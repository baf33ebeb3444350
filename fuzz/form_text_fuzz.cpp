// The stored form text, from any text, read into the launcher's own forms (TForm1 when the
// first line does not name TForm2) on the simulated desktop: the read gives a form or an
// EReadError, nothing else escapes, nothing crashes or leaks. Besides:
//   - text that parses prints as text that parses to the same tree;
//   - a form that was read writes a text that reads again into a new form of its class.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/unit1.h"
#include "app/unit2.h"
#include "platform/components/form_resource.h"
#include "platform/components/form_text.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/desktop/simulated_file_dialogs.h"
#include "platform/desktop/simulated_menus.h"
#include "platform/graphics/gui_support.h"
#include "platform/runtime/errors.h"
#include "platform/windows/file_dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/window_system.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "form_text_fuzz: %s\n", what.c_str());
  __builtin_trap();
}

// What a read may throw besides EReadError is a fault; this names it.
template <class Read>
bool ReadOrReadError(const char* step, Read read) {
  try {
    read();
    return true;
  } catch (const platform::EReadError&) {
    return false;
  } catch (const std::exception& e) {
    Fault(std::string(step) + ": " + typeid(e).name() + " escaped: " + e.what());
  } catch (...) {
    Fault(std::string(step) + ": an exception of no std::exception type escaped");
  }
}

bool Setup() {
  platform::graphics::EnsureGuiApplication();
  // The window system stays installed for the whole run, like the program's.
  static platform::WindowSystem windows(std::make_unique<platform::SimulatedDesktop>());
  platform::SetMenuService(std::make_unique<platform::SimulatedMenus>());
  platform::SetFileDialogService(std::make_unique<platform::SimulatedFileDialogs>());
  app::RegisterLauncherClasses();
  return true;
}

platform::ComponentPtr<platform::TComponent> NewRoot(bool second) {
  if (second) return platform::MakeComponent<app::TForm2>(nullptr);
  return platform::MakeComponent<app::TForm1>(nullptr);
}

// What a read left in the queue is served (or dropped with its window), so that runs do not
// pile it up.
void Drain() {
  auto& windows = platform::WindowSystem::Current();
  for (int n = 0; n < 100000 && windows.DispatchOne(); ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);

  platform::FormObject tree;
  if (ReadOrReadError("parse", [&] { tree = platform::ParseFormText(text); })) {
    const std::string printed = platform::PrintFormText(tree);
    platform::FormObject again;
    if (!ReadOrReadError("parse of the printed tree", [&] { again = platform::ParseFormText(printed); }))
      Fault("the printed tree does not parse:\n" + printed);
    if (!(again == tree)) Fault("the printed tree parses to another tree:\n" + printed);
  }

  const bool second = text.substr(0, text.find('\n')).find("TForm2") != std::string::npos;
  std::string written;
  {
    auto root = NewRoot(second);
    if (ReadOrReadError("read", [&] { platform::ReadComponentText(*root, text); }))
      written = platform::WriteComponentText(*root);
  }
  Drain();
  if (!written.empty()) {
    auto root = NewRoot(second);
    if (!ReadOrReadError("read of the written form", [&] { platform::ReadComponentText(*root, written); }))
      Fault("the written form does not read:\n" + written);
  }
  Drain();
  return 0;
}
