#pragma once
// The window system on the real (Xvfb) desktop for display tests, and the tools around it:
// serving the loop until a condition holds, screenshots, xdotool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/window_system.h"

namespace display_support {

void Install(int& argc, char** argv);
void Uninstall();
platform::WindowSystem& Windows();
// The ticker keeps the loop turning while a test waits; a test of what wakes the loop stops it.
void SetTickerRunning(bool running);

// Whether the run script started a compositor for this pass.
bool CompositorExpected();

// Serves the Qt loop until `done` holds or `timeoutMs` passed; answers `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
void PumpFor(int ms);

// Runs a command line through the system shell (test tools only: xdotool, xprop, import).
bool RunTool(const std::string& command);
// The same, answering what the command wrote to its standard output.
std::string Capture(const std::string& command);

// The rectangle of the mapped top-level window whose top-left corner is at `corner`, as the
// X server reports it (a popup menu opened at the cursor, say).
std::optional<platform::TRect> MappedWindowAt(platform::TPoint corner);

struct Rgb {
  int R = 0, G = 0, B = 0;
};
struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // R, G, B
  Rgb At(int x, int y) const;
};
// What the user sees (the composited root window).
Screenshot TakeScreenshot();

}  // namespace display_support
