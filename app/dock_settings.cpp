#include "app/dock_settings.h"

#include "platform/runtime/ini_file.h"

namespace app {
namespace {

// The keys of [dock] in the order they are written, with their defaults (read and written
// by one loop each, as the buttons' keys are).
struct BoolKey {
  const char* Name;
  bool TDockSettings::*Field;
  bool Default;
};
constexpr BoolKey kBoolKeys[] = {
    {"Reserve_space", &TDockSettings::Reserve_space, true},
    {"Keys", &TDockSettings::Keys, true},
};

}  // namespace

TDockSettings ReadDockSettings(const platform::TIniFile& Ini) {
  TDockSettings s;
  for (const BoolKey& k : kBoolKeys) s.*k.Field = Ini.ReadInteger(DockSection, k.Name, k.Default ? 1 : 0) != 0;
  return s;
}

void WriteDockSettings(platform::TIniFile& Ini, const TDockSettings& Settings) {
  for (const BoolKey& k : kBoolKeys) Ini.WriteInteger(DockSection, k.Name, Settings.*k.Field ? 1 : 0);
}

}  // namespace app
