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

struct Answer {
  std::optional<int> status;
  std::string out;
};

Answer Ask(std::vector<std::string> args) {
  args.insert(args.begin(), "dock");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  const auto status = HandleCommandLine(static_cast<int>(args.size()), argv.data(), out);
  return {status, out.str()};
}

TEST(CommandLineTest, HelpTellsTheOptionsAndTheSettingsFolderRule) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Answer a = Ask({option});
    EXPECT_EQ(a.status, 0);
    for (const char* part : {"--print-config-folder", "config.ini", "picture/", "$XDG_CONFIG_HOME/dock/", "~/.config/dock/"})
      EXPECT_NE(a.out.find(part), std::string::npos) << part;
  }
}

TEST(CommandLineTest, PrintConfigFolderPrintsTheFolderInUse) {
  TempFolder exe;
  platform::OverrideExeFolder(exe.path());
  EXPECT_EQ(Ask({"--print-config-folder"}).out, exe.path() + "\n");
  ASSERT_EQ(::chmod(exe.path().c_str(), 0555), 0);
  EnvironmentVariable xdg("XDG_CONFIG_HOME", "/elsewhere/conf");
  const Answer a = Ask({"-platform", "xcb", "--print-config-folder"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, "/elsewhere/conf/dock/\n");
  platform::OverrideExeFolder("");
}

TEST(CommandLineTest, AnythingElseRunsTheDock) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-platform", "xcb"}, {"--helpful"}, {"print-config-folder"}}) {
    const Answer a = Ask(args);
    EXPECT_EQ(a.status, std::nullopt);
    EXPECT_EQ(a.out, "");
  }
}

}  // namespace
}  // namespace app
