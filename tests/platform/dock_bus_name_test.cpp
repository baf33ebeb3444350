// The dock's name on the session bus, made from its settings folder.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/desktop/dock_bus_name.h"

namespace platform {
namespace {

TEST(DockBusName, OneNamePerFolderAndEveryNameValidOnTheBus) {
  const std::vector<std::string> folders = {"/home/a/.config/dock/", "/home/a/.config/dock", "/home/b/.config/dock/",
                                            "/opt/portable dock/", "", "/tmp/dock-\xC3\xA9t\xC3\xA9/"};
  std::set<std::string> names;
  // Elements of letters, digits, '_' or '-', none beginning with a digit; at most 255 bytes.
  const std::regex valid("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$");
  for (const std::string& f : folders) {
    const std::string name = DockBusName(f);
    EXPECT_TRUE(std::regex_match(name, valid)) << name;
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(DockBusName(f), name) << f;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), folders.size());
  // A value of its own, so that the command line of one build reaches the dock of another.
  EXPECT_EQ(DockBusName(""), "dock.Launcher.Fcbf29ce484222325");
}

}  // namespace
}  // namespace platform
