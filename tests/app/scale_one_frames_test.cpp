// At scale 1 the frames are byte for byte those the launcher has always made: recorded
// fingerprints of whole frames in the states a user goes through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

// FNV-1a over the frame's size and bytes.
std::uint64_t Fingerprint(const platform::LayeredFrame& f) {
  std::uint64_t h = 1469598103934665603ull;
  const auto add = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int v : {f.Width, f.Height})
    for (int k = 0; k < 4; ++k) add(static_cast<std::uint8_t>(v >> (8 * k)));
  for (std::uint8_t b : f.Pixels) add(b);
  return h;
}

class ScaleOneFramesTest : public LauncherFixture {};

TEST_F(ScaleOneFramesTest, FramesMatchTheRecordedOnes) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  WritePicture(dir_.file("picture/p100.png"), 100, 100, 20);
  WritePicture(dir_.file("picture/p60.png"), 60, 40);
  dir_.Write("config.ini",
             "[button1]\nPicture=p60.png\nHint=Terminal\n[button2]\nPicture=p100.png\nHint=Files\n"
             "Interpolation_Style=5\n[button3]\nPicture=p100.png\n");
  TForm1* f = StartAndShow();
  const auto shown = [&] { return Fingerprint(*desktop_->Window(f->Handle())->Frame); };
  const struct {
    const char* state;
    std::function<void()> act;
    std::uint64_t expected;
  } steps[] = {
      {"collapsed", [] {}, 889929271465924957ull},
      {"on the panel", [&] { Move(OnPanel()); }, 2583435878505258788ull},
      {"on button 2", [&] { Move(OnButton(2)); }, 18075339300269062871ull},
      {"on button 1", [&] { Move(OnButton(1)); }, 8095365099879613538ull},
      {"on button 3", [&] { Move(OnButton(3)); }, 13639067529604692434ull},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(shown(), step.expected) << step.state;
  }
}

}  // namespace
}  // namespace app
