#pragma once
// The dock's own settings beyond the buttons: the section [dock] of the settings file.
// Older copies of the program read the file as before: they keep sections they do not know.
#include <cstdint>
#include <string>

namespace platform {
class TIniFile;
}

namespace app {

struct TDockSettings {
  // Maximised windows keep clear of the screen from its left edge to the strip's right edge.
  bool Reserve_space = true;
  // Super+1..6 bring forward or start the buttons' applications, Super+Shift+1..6 start
  // another copy.
  bool Keys = true;
};

inline constexpr const char* DockSection = "dock";

// Missing keys take their defaults; any number other than 0 counts as on.
TDockSettings ReadDockSettings(const platform::TIniFile& Ini);
void WriteDockSettings(platform::TIniFile& Ini, const TDockSettings& Settings);

}  // namespace app
