/*
 * Holds one window system for the whole test run and drives its loop from the tests, while shell
 * tools act on the X display from outside. Install comes first and Uninstall last, since the
 * pumping functions go through the shared window system. Shell commands block the caller, so the
 * loop is not served until they finish.
 */
#include "tests/display/display_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/desktop/qt_desktop.h"
#include "platform/windows/timers.h"
#include "tests/support/temp_folder.h"

namespace display_support {
namespace {

std::unique_ptr<platform::WindowSystem> g_windows;
platform::HWND g_ticker = 0;

}  // namespace

void Install(int& argc, char** argv) {
  g_windows = std::make_unique<platform::WindowSystem>(platform::CreateQtDesktop(argc, argv));
  // A utility window whose timer keeps the loop turning while a test waits for something.
  platform::WindowParams params;
  params.kind = platform::WindowParams::Kind::Utility;
  g_ticker = platform::CreateWindowHandle(params, [](platform::TMessage&) {});
  platform::SetTimer(g_ticker, 1, 10, [](platform::HWND, platform::UINT, std::uintptr_t, std::uint32_t) {});
}

// Uses the same window and timer id as Install, so stopping also ends the timer set there; the
// window itself stays.
void SetTickerRunning(bool running) {
  if (running) {
    platform::SetTimer(g_ticker, 1, 10, [](platform::HWND, platform::UINT, std::uintptr_t, std::uint32_t) {});
  } else {
    platform::KillTimer(g_ticker, 1);
  }
}

void Uninstall() {
  platform::DestroyWindow(g_ticker);
  g_windows.reset();
}

platform::WindowSystem& Windows() { return *g_windows; }

bool CompositorExpected() {
  const char* v = std::getenv("DOCK_DISPLAY_COMPOSITOR");
  return v && std::string(v) == "1";
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is checked only when the loop evaluates this condition, so with the ticker
  // stopped and nothing else waking the loop, the wait can outlast timeoutMs.
  Windows().desktop().RunLoop([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
  return done();
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

bool RunTool(const std::string& command) { return std::system(command.c_str()) == 0; }

// The exit status is dropped: a pipe that cannot be opened and a command that prints nothing both
// give an empty string.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::optional<platform::TRect> MappedWindowAt(platform::TPoint corner) {
  // Groups are id, width, height and the absolute corner; the offsets between are skipped.
  // "100x50+0+0  +300+200" becomes the rectangle 300, 200, 400, 250.
  const std::regex line(R"((0x[0-9a-f]+) .* (\d+)x(\d+)\+-?\d+\+-?\d+ +\+(-?\d+)\+(-?\d+))");
  std::istringstream children(Capture("xwininfo -root -children"));
  for (std::string text; std::getline(children, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    const platform::TRect r{std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[4]) + std::stoi(m[2]),
                            std::stoi(m[5]) + std::stoi(m[3])};
    if (r.Left != corner.X || r.Top != corner.Y) continue;
    // The listing also names unmapped windows, so a match on the corner alone is not enough.
    if (Capture("xwininfo -id " + m[1].str()).find("IsViewable") != std::string::npos) return r;
  }
  return std::nullopt;
}

Rgb Screenshot::At(int x, int y) const {
  // Rows follow each other without padding: with Width 1920, pixel (2, 1) starts at (1920 + 2) * 3
  // = 5766.
  const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
  return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
}

Screenshot TakeScreenshot() {
  testing_support::TempFolder dir;
  const std::string file = dir.file("shot.rgb");
  if (!RunTool("import -window root -depth 8 rgb:" + file)) throw std::runtime_error("import failed");
  std::ifstream in(file, std::ios::binary);
  Screenshot shot;
  shot.Width = 1920;
  shot.Height = 1080;
  shot.Pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Raw RGB carries no dimensions, so the byte count, 1920 * 1080 * 3 = 6220800, is what exposes a
  // screen of another size.
  if (shot.Pixels.size() != static_cast<std::size_t>(shot.Width) * shot.Height * 3)
    throw std::runtime_error("unexpected screenshot size");
  return shot;
}

}  // namespace display_support
