#include "platform/windows/icon_theme_name.h"

#include "platform/windows/window_system.h"

namespace platform {

std::string IconThemeName() {
  std::string name = WindowSystem::Exists() ? WindowSystem::Current().desktop().IconThemeName() : std::string();
  return name.empty() ? "hicolor" : name;
}

std::string ChooseIconTheme(const std::string& settingsName, const std::string& toolkitName) {
  if (!settingsName.empty()) return settingsName;
  if (!toolkitName.empty() && toolkitName != "hicolor") return toolkitName;
  return "Adwaita";
}

}  // namespace platform
