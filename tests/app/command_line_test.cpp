// The options the dock answers before it makes any window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/runtime/sysutils.h"
#include "tests/support/environment_variable.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

using testing_support::EnvironmentVariable;
using testing_support::TempFolder;

// What one call of HandleCommandLine gave. An empty status means that no option asked the program
// to end, while 0, 1 and 2 are exit statuses, so "empty" and 0 must stay apart.
struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Takes the arguments by copy because argv needs writable strings that live through the call. The
// program name goes in first: inserting after the pointers were taken could leave them dangling.
Answer Ask(std::vector<std::string> args) {
  args.insert(args.begin(), "dock");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  // The count leaves out the closing null: for {"--activate", "1"} it is 3, while argv holds 4
  // pointers.
  const auto status = HandleCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLineTest, HelpTellsTheOptionsAndTheSettingsFolderRule) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Answer a = Ask({option});
    EXPECT_EQ(a.status, 0);
    for (const char* part : {"--print-config-folder", "config.ini", "picture/", "$XDG_CONFIG_HOME/dock/", "~/.config/dock/",
                             "--autostart on|off", "~/.config/autostart/", "One dock runs per settings folder",
                             "--activate N", "--launch N"})
      EXPECT_NE(a.out.find(part), std::string::npos) << part;
  }
}

TEST(CommandLineTest, PrintConfigFolderPrintsTheFolderInUse) {
  TempFolder exe;
  platform::OverrideExeFolder(exe.path());
  EXPECT_EQ(Ask({"--print-config-folder"}).out, exe.path() + "\n");
  // Without write permission the folder beside the program is passed over, and the next answer
  // comes from XDG_CONFIG_HOME with "dock/" added.
  ASSERT_EQ(::chmod(exe.path().c_str(), 0555), 0);
  EnvironmentVariable xdg("XDG_CONFIG_HOME", "/elsewhere/conf");
  const Answer a = Ask({"--print-config-folder"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, "/elsewhere/conf/dock/\n");
  platform::OverrideExeFolder("");
}

TEST(CommandLineTest, NoArgumentsRunTheDock) {
  const Answer a = Ask({});
  EXPECT_EQ(a.status, std::nullopt);
  // The joined text is empty only if both streams are.
  EXPECT_EQ(a.out + a.err, "");
}

TEST(CommandLineTest, AnythingUnknownPrintsTheUsageAndEndsWithStatus2) {
  // Each message is only the start of the error output, since the usage text follows it.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "dock: unknown option '--bogus'\n"},
      {{"-platform", "xcb"}, "dock: unknown option '-platform'\n"},
      {{"--helpful"}, "dock: unknown option '--helpful'\n"},
      {{"print-config-folder"}, "dock: unexpected argument 'print-config-folder'\n"},
      {{"--autostart", "maybe"}, "dock: --autostart takes on or off, not 'maybe'\n"},
      // The whole line is read before any option acts.
      {{"--help", "--bogus"}, "dock: unknown option '--bogus'\n"},
      {{"--print-config-folder", "extra"}, "dock: unexpected argument 'extra'\n"},
      {{"--activate", "7"}, "dock: --activate takes a button from 1 to 6, not '7'\n"},
      {{"--activate", "x"}, "dock: --activate takes a button from 1 to 6, not 'x'\n"},
      {{"--activate", "0"}, "dock: --activate takes a button from 1 to 6, not '0'\n"},
      {{"--launch", "12"}, "dock: --launch takes a button from 1 to 6, not '12'\n"},
      {{"--launch", " 1"}, "dock: --launch takes a button from 1 to 6, not ' 1'\n"},
      {{"--activate"}, "dock: --activate takes a button from 1 to 6, not ''\n"},
      {{"--launch", "2", "--bogus"}, "dock: unknown option '--bogus'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Answer a = Ask(c.args);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.out, "");
    // Comparing a prefix leaves the usage text out. Output shorter than the message gives a
    // shorter substr, which fails the comparison and does not throw.
    EXPECT_EQ(a.err.substr(0, c.message.size()), c.message);
    // The newline that ends the message can be the one matched here, so the usage has to begin a
    // line.
    EXPECT_NE(a.err.find("\nUsage: dock "), std::string::npos) << a.err;
  }
}

// Without a session bus the running dock cannot be reached: nothing is started, and no bus
// is started on the display's behalf either.
TEST(CommandLineTest, ActivateAndLaunchWithoutASessionBusEndWithStatus1) {
  // An empty runtime folder keeps the test away from the bus socket of the session it runs in,
  // which is customarily found under XDG_RUNTIME_DIR.
  TempFolder runtime;
  EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  EnvironmentVariable folder("XDG_RUNTIME_DIR", runtime.path());
  for (const char* option : {"--activate", "--launch"}) {
    SCOPED_TRACE(option);
    // Button 3 lies within 1 to 6, so the arguments pass and the status is 1 for the missing bus,
    // not 2 for bad usage.
    const Answer a = Ask({option, "3"});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "dock: no session bus (DBUS_SESSION_BUS_ADDRESS is not set); nothing was started\n");
  }
  // A bus that is named but not there.
  EnvironmentVariable gone("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.path() + "no-bus-here");
  const Answer a = Ask({"--activate", "1"});
  EXPECT_EQ(a.status, 1);
  // rfind from position 0 can match only at the start. The reason in the brackets is left open.
  EXPECT_EQ(a.err.rfind("dock: no session bus (", 0), 0u) << a.err;
}

}  // namespace
}  // namespace app
