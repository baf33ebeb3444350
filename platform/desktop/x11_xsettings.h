#pragma once
// Settings the desktop publishes through XSETTINGS (the manager of a GTK-style session:
// the icon theme, the font, …).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

// The string setting `name` in the bytes of an _XSETTINGS_SETTINGS property; none when the
// bytes hold no such string setting or are malformed.
std::optional<std::string> ParseXSettingsString(const std::vector<std::uint8_t>& bytes, const std::string& name);

// The string setting `name` of the manager of the default screen; none without a manager,
// without an X connection or without the setting.
std::optional<std::string> XSettingsString(const std::string& name);

}  // namespace platform::x11
