#include "platform/desktop/dock_bus_name.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string DockBusName(const std::string& SettingsFolder) {
  // FNV-1a: stable across processes and builds, which std::hash is not bound to be.
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : SettingsFolder) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  // An element of a bus name may not begin with a digit: the F keeps it a letter.
  return std::string("dock.Launcher.F") + hex;
}

std::string NoSessionBusReason() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return {};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat st{};
    if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return {};
  }
  return "DBUS_SESSION_BUS_ADDRESS is not set";
}

}  // namespace platform
