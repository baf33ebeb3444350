#pragma once
// The icon theme of the desktop the program runs on.
#include <string>

namespace platform {

// The desktop's theme (platform/desktop/desktop.h IconThemeName), else "hicolor".
std::string IconThemeName();

// The theme a desktop names: its settings daemon's choice (XSETTINGS) when it has one, else
// the toolkit's theme, except that the toolkit's own fallback ("hicolor", or nothing) gives
// way to "Adwaita". Without a settings daemon (i3, openbox alone) the applications of the
// desktop show that theme's icons, and many ship theirs nowhere else; a lookup in a theme
// that is not installed goes on to "hicolor" as before.
std::string ChooseIconTheme(const std::string& settingsName, const std::string& toolkitName);

}  // namespace platform
