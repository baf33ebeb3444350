/*
 * Decides, before a window exists, whether this process answers a question, passes a request on or
 * becomes the dock. HandleCommandLine first parses the whole command line into a Request and then
 * acts on it; a returned number is the exit status, while nullopt lets the start go on. ClaimStart
 * probes the display, makes the settings folder and locks it, leaving probe and lock in the
 * caller's StartClaim so that they outlast the call. InitApplication prepares class registration
 * and error logging for the form that follows.
 */
#include "app/program.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "app/unit1.h"
#include "imaging/custom_log.h"
#include "platform/desktop/dock_bus_client.h"
#include "platform/desktop/display_check.h"
#include "platform/runtime/autostart_entry.h"
#include "platform/runtime/settings_folder.h"
#include "platform/runtime/sysutils.h"

namespace app {
namespace {

constexpr std::string_view kUsage =
    "Usage: dock [--help] [--print-config-folder] [--autostart [on|off]] [--activate N] [--launch N]\n";

// Begins with an empty line because it is printed straight after kUsage; a wrong command line gets
// kUsage alone.
constexpr std::string_view kHelp =
    "\n"
    "A launcher at the left edge of the screen: six buttons that open a program, a file,\n"
    "a folder, an address or a desktop entry (*.desktop). Right click for its settings\n"
    "editor (\"Option...\") and \"Close\".\n"
    "\n"
    "Settings are kept in config.ini and pictures in picture/, in the executable's folder\n"
    "when it already holds either of them or when you may write it; otherwise in\n"
    "$XDG_CONFIG_HOME/dock/ (by default ~/.config/dock/), made on the first start.\n"
    "Without config.ini the buttons are filled from $XDG_CONFIG_DIRS/dock/config.ini\n"
    "(a preset, by default in /etc/xdg) or else from the desktop's default applications;\n"
    "remove config.ini to start over.\n"
    "One dock runs per settings folder: a second start tells the first one's process and\n"
    "ends. Without a display the dock tells so and ends with status 1.\n"
    "\n"
    "  -h, --help               show this text and end\n"
    "  --print-config-folder    print the settings folder in use and end\n"
    "  --autostart on|off       start the dock at login, or no longer; an entry in\n"
    "                           $XDG_CONFIG_HOME/autostart/ (by default ~/.config/autostart/)\n"
    "  --autostart              tell whether the dock starts at login\n"
    "  --activate N             as a click on button N (1 to 6, top to bottom) of the dock\n"
    "                           running on this settings folder: bring its application\n"
    "                           forward or start it; what a desktop's shortcut binds\n"
    "  --launch N               start button N's command anew on that dock\n"
    "Both end with status 0 once the running dock has the request, 1 when no dock runs on\n"
    "the folder (nothing is started then).\n";

// Run doubles as "nothing chosen yet", which is how ReadCommandLine lets the first acting option
// win.
enum class Action { Run, Help, PrintFolder, Autostart, CallDock };

// A non-empty error outweighs an action already recorded: HandleCommandLine tests it first, so
// nothing is carried out.
struct Request {
  Action action = Action::Run;
  std::string autostart;  // "on", "off", or "" to ask
  std::string method;     // CallDock: "Activate" or "Launch"
  int button = 0;         // CallDock: 1..6
  std::string error;      // what is wrong with the command line
};

// The first option that acts decides; every argument must be known.
Request ReadCommandLine(int argc, char** argv) {
  Request request;
  // Later options are still parsed and checked but cannot replace the action: `--help --activate
  // 9` ends as an error, `--help --activate 3` prints the help.
  const auto act = [&request](Action action) {
    if (request.action == Action::Run) request.action = action;
  };
  for (int i = 1; i < argc && request.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      act(Action::Help);
    } else if (arg == "--print-config-folder") {
      act(Action::PrintFolder);
    } else if (arg == "--autostart") {
      std::string mode;
      // The next word is the mode unless it begins with a dash, so `--autostart --help` asks for
      // the state. An empty word is consumed too, and refused.
      if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 1) != "-") {
        mode = argv[++i];
        if (mode != "on" && mode != "off") request.error = "--autostart takes on or off, not '" + mode + "'";
      }
      // Must precede act(): once the action is set this test fails and the mode would be lost.
      if (request.action == Action::Run) request.autostart = mode;
      act(Action::Autostart);
    } else if (arg == "--activate" || arg == "--launch") {
      // A missing number becomes an empty string, which the size test below refuses.
      const std::string n = i + 1 < argc ? argv[++i] : "";
      // Exactly one character is accepted, so "0", "7" and "06" fail and the subtraction below
      // yields 1 to 6.
      if (n.size() != 1 || n[0] < '1' || n[0] > '6') {
        request.error = std::string(arg) + " takes a button from 1 to 6, not '" + n + "'";
        break;
      }
      // Method and number stay those of the first acting option: `--activate 2 --launch 5` remains
      // Activate on 2.
      if (request.action == Action::Run) {
        request.method = arg == "--activate" ? "Activate" : "Launch";
        request.button = n[0] - '0';
      }
      act(Action::CallDock);
    } else {
      request.error = (arg.substr(0, 1) == "-" ? "unknown option '" : "unexpected argument '") + std::string(arg) + "'";
    }
  }
  return request;
}

// Without a slash, npos + 1 wraps to 0 and the whole string is the name.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// An empty mode asks for the state. Status 1 means a path was unknown or the entry could not be
// written or removed; finding another program's entry still ends with 0.
int Autostart(const std::string& mode, std::ostream& out, std::ostream& err) {
  const std::string path = platform::AutostartEntryPath(platform::CurrentSettingsPlaces());
  const std::string exe = platform::ExePath();
  if (path.empty() || exe.empty()) {
    err << "dock: " << (exe.empty() ? "the executable's path is unknown" : "no home folder for the autostart entry")
        << '\n';
    return 1;
  }
  using State = platform::AutostartStatus::State;
  const platform::AutostartStatus now = platform::ReadAutostartEntry(path, FileName(exe));
  std::string error;
  if (mode == "on") {
    if (!platform::WriteAutostartEntry(path, exe, error)) {
      err << "dock: " << error << '\n';
      return 1;
    }
    out << "autostart: on (" << path << " starts " << exe << ")\n";
  } else if (mode == "off") {
    // Foreign and Off are sorted out before the removal, so another program's entry is left in
    // place.
    if (now.state == State::Foreign) {
      out << "autostart: off (" << path << " belongs to another program and stays)\n";
    } else if (now.state == State::Off) {
      out << "autostart: off\n";
    } else if (!platform::RemoveAutostartEntry(path, error)) {
      err << "dock: " << error << '\n';
      return 1;
    } else {
      out << "autostart: off (removed " << path << ")\n";
    }
  } else {
    switch (now.state) {
      case State::On: out << "autostart: on (" << path << " starts " << now.Program << ")\n"; break;
      case State::Disabled: out << "autostart: off (" << path << " is turned off in the desktop's settings)\n"; break;
      case State::Foreign: out << "autostart: off (" << path << " belongs to another program)\n"; break;
      case State::Off: out << "autostart: off\n"; break;
    }
  }
  return 0;
}

}  // namespace

// Status 2 marks a command line that was not understood, 1 an action that failed, 0 one that was
// answered.
std::optional<int> HandleCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  const Request request = ReadCommandLine(argc, argv);
  if (!request.error.empty()) {
    err << "dock: " << request.error << '\n' << kUsage;
    return 2;
  }
  switch (request.action) {
    case Action::Run: return std::nullopt;
    case Action::Help: out << kUsage << kHelp; return 0;
    case Action::PrintFolder: out << platform::SettingsFolder() << '\n'; return 0;
    case Action::Autostart: return Autostart(request.autostart, out, err);
    case Action::CallDock: {
      // The settings folder picks out which dock is called, and the button goes over as typed,
      // counted from 1.
      const platform::DockCallAnswer answer = platform::CallRunningDock(platform::SettingsFolder(), request.method, request.button);
      if (answer.What == platform::DockCallAnswer::Result::Done) return 0;
      err << "dock: " << answer.Message;
      // After Failed the message stands alone, without the assurance that nothing was started.
      if (answer.What != platform::DockCallAnswer::Result::Failed) err << "; nothing was started";
      err << '\n';
      return 1;
    }
  }
  return std::nullopt;
}

std::optional<int> ClaimStart(StartClaim& claim, std::ostream& out, std::ostream& err) {
  // The display comes first, so a start without one makes no folder and takes no lock. emplace
  // builds the probe inside the claim, which keeps it after this function returns.
  if (const auto& problem = claim.display.emplace().Problem()) {
    err << "dock: " << *problem << '\n';
    return 1;
  }
  // The folder is made first, so that the first start and every later one lock the same file.
  const std::string folder = platform::SettingsFolder();
  if (folder != platform::ExeFolder()) platform::PrepareSettingsFolder(folder);
  // getenv gives null for an unset variable, and a std::string must not be built from null, hence
  // the empty fallback below.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  platform::InstanceLock& lock = claim.lock;
  lock = platform::LockSettingsFolder(folder, runtime ? runtime : "");
  switch (lock.state()) {
    case platform::InstanceLock::State::Held:
      out << "dock: already running";
      // The process is named when its number is known; 0 or less leaves the parenthesis out.
      if (lock.Holder() > 0) out << " (process " << lock.Holder() << ')';
      out << '\n';
      return 0;
    // A lock that cannot be taken is a warning, not an end: the answer is nullopt and the dock
    // starts.
    case platform::InstanceLock::State::Failed:
      err << "dock: cannot lock the settings folder " << folder << " (" << lock.File()
          << (lock.File().empty() ? "" : ": ") << lock.Error() << "); another dock may run on it\n";
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The handler captures nothing, so it depends on no object of this call when it runs later.
void InitApplication(platform::TApplication& application) {
  RegisterLauncherClasses();
  application.OnEndingError = [](const std::string& message) { imaging::CustomLog().AddMessage(message); };
}

}  // namespace app
