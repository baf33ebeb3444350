/*
 * Checks how a colon-separated XDG_CONFIG_DIRS value becomes a folder list: empty and relative
 * entries drop out, the rest keep order and spelling, and /etc/xdg stands in when none remain.
 */
#include "platform/runtime/settings_preset.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SettingsPreset, ConfigFoldersOfTheVariable) {
  const struct {
    const char* value;
    std::vector<std::string> folders;
  } cases[] = {
      {"", {"/etc/xdg"}},
      {"/etc/xdg-custom", {"/etc/xdg-custom"}},
      {"/a::/b/:", {"/a", "/b/"}},
      {"relative:./also:/kept", {"/kept"}},
      {"relative", {"/etc/xdg"}},
      {":::", {"/etc/xdg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigFolders(c.value), c.folders) << "XDG_CONFIG_DIRS=" << c.value;
}

}  // namespace
}  // namespace platform
