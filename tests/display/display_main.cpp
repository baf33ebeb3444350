// One Qt desktop for the whole run (Qt allows one application object per process).
#include <gtest/gtest.h>

#include "tests/display/display_support.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  display_support::Install(argc, argv);
  const int result = RUN_ALL_TESTS();
  display_support::Uninstall();
  return result;
}
