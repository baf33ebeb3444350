// A display that goes away while the program runs: the application gets to save, and the
// process ends without a crash.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace {

// The application saves while the program is whole: its statics are still there.
TEST(DisplayLostTest, ApplicationSavesBeforeTheProcessEnds) {
  testing_support::TempFolder dir;
  const std::string command = std::string(DOCK_DISPLAY_LOST_SCRIPT) + " " + DOCK_DISPLAY_LOST_PROBE + " " + dir.path();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.Read("log"), "ready\ndisplay lost, destroyed 1, statics alive\n") << dir.Read("probe.out");
  // The xcb plugin ends the process with status 1; a crash would be 128 + signal.
  EXPECT_EQ(dir.Read("status"), "1\n") << dir.Read("probe.out");
}

}  // namespace
