#include "app/program.h"

#include <string_view>

#include "app/unit1.h"
#include "imaging/custom_log.h"
#include "platform/runtime/settings_folder.h"

namespace app {
namespace {

constexpr std::string_view kHelp =
    "Usage: dock [--help] [--print-config-folder]\n"
    "\n"
    "A launcher at the left edge of the screen: six buttons that open a program, a file,\n"
    "a folder, an address or a desktop entry (*.desktop). Right click for its settings\n"
    "editor (\"Option...\") and \"Close\".\n"
    "\n"
    "Settings are kept in config.ini and pictures in picture/, in the executable's folder\n"
    "when it already holds either of them or when you may write it; otherwise in\n"
    "$XDG_CONFIG_HOME/dock/ (by default ~/.config/dock/), made on the first start.\n"
    "\n"
    "  -h, --help               show this text and end\n"
    "  --print-config-folder    print the settings folder in use and end\n";

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv, std::ostream& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out << kHelp;
      return 0;
    }
    if (arg == "--print-config-folder") {
      out << platform::SettingsFolder() << '\n';
      return 0;
    }
  }
  return std::nullopt;
}

void InitApplication(platform::TApplication& application) {
  RegisterLauncherClasses();
  application.OnEndingError = [](const std::string& message) { imaging::CustomLog().AddMessage(message); };
}

}  // namespace app
