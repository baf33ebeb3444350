// The environment a started program gets: the dock's own, with the entries given added or
// put in place of the dock's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/process_spawn.h"
#include "tests/support/environment_variable.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::TempFolder;

std::string ReadWhenThere(const std::string& path) {
  // The program runs detached: its answer is polled for, generously bounded.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SpawnEnvironment, EntriesAreAddedOrReplaceTheDocksOwnByPathAndByName) {
  TempFolder dir;
  const std::string out = dir.file("env");
  // Written whole, then renamed: the test never reads half of it.
  const std::string script = "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$DESKTOP_STARTUP_ID\" \"$DOCK_SPAWN_KEPT\" "
                             "\"$DOCK_SPAWN_NEW\" > '" + out + ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n";
  dir.Write("report-env", script);
  std::filesystem::permissions(dir.file("report-env"), std::filesystem::perms::owner_all);
  testing_support::EnvironmentVariable stale("DESKTOP_STARTUP_ID", "stale-id");
  testing_support::EnvironmentVariable kept("DOCK_SPAWN_KEPT", "kept");
  testing_support::EnvironmentVariable path("PATH", dir.path() + ":/usr/bin:/bin");
  const struct {
    const char* Name;
    std::string Program;
  } cases[] = {{"by path", dir.file("report-env")}, {"by name in PATH", "report-env"}};
  for (const auto& c : cases) {
    std::filesystem::remove(out);
    ASSERT_NE(SpawnDetached(c.Program, {}, {"DESKTOP_STARTUP_ID=dock/x/1-0-host_TIME42", "DOCK_SPAWN_NEW=new"}), 0) << c.Name;
    EXPECT_EQ(ReadWhenThere(out), "dock/x/1-0-host_TIME42|kept|new\n") << c.Name;
  }
  // Without entries the dock's own environment goes through as it is.
  std::filesystem::remove(out);
  ASSERT_NE(SpawnDetached(dir.file("report-env"), {}), 0);
  EXPECT_EQ(ReadWhenThere(out), "stale-id|kept|\n");
}

}  // namespace
}  // namespace platform
