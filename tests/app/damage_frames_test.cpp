// Frames made from damage are the frames a whole recomposition makes. The launcher runs on
// the simulated desktop while a seeded random hand moves the mouse over it and changes its
// controls (visibility, place, alpha, hint text, zoom factors, the panel's picture); after
// every frame the form composes the whole surface anew and the picture on the screen must
// not change by one byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/windows/window_system.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

// A picture whose every pixel differs from its neighbours in colour and alpha, so that a
// pixel composed from the wrong place, or not at all, shows.
void WritePattern(const std::string& path, int side, int seed) {
  imaging::TBitmap32 b;
  b.SetSize(side, side);
  std::uint8_t* row = b.Image().Bits();
  for (int y = 0; y < side; ++y, row += b.Image().Stride())
    for (int x = 0; x < side; ++x) {
      row[4 * x + 0] = static_cast<std::uint8_t>(x * 7 + seed * 40);
      row[4 * x + 1] = static_cast<std::uint8_t>(y * 5 + seed * 20);
      row[4 * x + 2] = static_cast<std::uint8_t>((x ^ y) * 3);
      row[4 * x + 3] = static_cast<std::uint8_t>((x + y) % 9 == 0 ? 0 : 96 + (x * y + seed) % 160);
    }
  std::vector<std::uint8_t> png;
  b.WriteData(png);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class DamageFramesTest : public LauncherFixture {
 protected:
  TForm1* StartWithPictures() {
    ::mkdir(dir_.file("picture").c_str(), 0755);
    std::string config;
    for (int i = 0; i < 6; ++i) {
      WritePattern(dir_.file("picture/p") + std::to_string(i) + ".png", i % 2 ? 100 : 64 + 8 * i, i);
      config += "[button" + std::to_string(i) + "]\nPicture=p" + std::to_string(i) + ".png\nHint=Button " +
                std::to_string(i) + "\nEffect_count_step=" + std::to_string(3 + 4 * i) + "\n";
    }
    dir_.Write("config.ini", config);
    TForm1* f = StartAndShow();
    desktop_->SetFrameHistory(false);
    return f;
  }

  const platform::LayeredFrame& Shown(TForm1* f) { return *desktop_->Window(f->Handle())->Frame; }
  std::optional<platform::Desktop::Clock::time_point> LastPresent(TForm1* f) {
    return platform::WindowSystem::Current().Record(f->Handle())->LastPresent;
  }

  // The frame on the screen against the whole surface composed anew: empty when equal, else
  // the first pixel that differs.
  std::string CompareWithWholeFrame(TForm1* f) {
    const platform::LayeredFrame made = Shown(f);
    f->LayerForm1->InvalidateAll();
    f->LayerForm1->Redraw();
    const platform::LayeredFrame& whole = Shown(f);
    if (made.Width != whole.Width || made.Height != whole.Height)
      return "size " + std::to_string(made.Width) + "x" + std::to_string(made.Height) + " against " +
             std::to_string(whole.Width) + "x" + std::to_string(whole.Height);
    for (std::size_t i = 0; i < made.Pixels.size(); ++i)
      if (made.Pixels[i] != whole.Pixels[i]) {
        const std::size_t pixel = i / 4;
        return "pixel (" + std::to_string(pixel % static_cast<std::size_t>(made.Width)) + ", " +
               std::to_string(pixel / static_cast<std::size_t>(made.Width)) + ") byte " + std::to_string(i % 4) + ": " +
               std::to_string(made.Pixels[i]) + " made from damage, " + std::to_string(whole.Pixels[i]) + " whole";
      }
    return {};
  }

  // One change a person or the program could make.
  void RandomChange(TForm1* f, std::mt19937& random, std::ostringstream& history) {
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<layers::TLayerFormLink*>& links = f->LayerForm1->Links();
    layers::TCustomLayerControl* c = links[static_cast<std::size_t>(pick(static_cast<int>(links.size())))]->Control;
    switch (pick(9)) {
      case 0:
      case 1:
      case 2: {  // the mouse, anywhere over the window or off it
        const platform::TPoint p{pick(400) - 20, kWindowTop - 20 + pick(700)};
        history << "mouse " << p.X << "," << p.Y << "; ";
        desktop_->InjectMouse(platform::MouseAction::Move, platform::MouseButton::None, p);
        return;
      }
      case 3:
        history << c->Name() << " visible; ";
        c->SetVisible(!c->Visible());
        return;
      case 4:
        history << c->Name() << " moved; ";
        c->SetBounds(c->Left() + pick(41) - 20, c->Top() + pick(41) - 20, c->Width(), c->Height());
        return;
      case 5:
        history << c->Name() << " alpha; ";
        c->SetAlphaValue(static_cast<std::uint8_t>(pick(256)));
        return;
      case 6:
        history << "hint text; ";
        f->TextLayerControl1->SetCaption(std::string(static_cast<std::size_t>(1 + pick(20)), 'W'));
        return;
      case 7:
        if (auto* b = dynamic_cast<layers::TStretchButtonLayerControl*>(c)) {
          history << c->Name() << " zoom; ";
          b->Effect()->SetStretchNormal(0.3f + 0.1f * static_cast<float>(pick(10)));
        }
        return;
      default:
        history << "panel picture; ";
        f->ImageLayerControl1->Effect()->SetImage(pick(2));
        return;
    }
  }

  // At least `frames` frames, each checked; the first difference fails the test.
  void RunRandomFrames(std::uint32_t seed, int frames) {
    TForm1* f = StartWithPictures();
    std::mt19937 random(seed);
    std::ostringstream history;
    int checked = 0;
    for (int round = 0; checked < frames && round < frames * 20; ++round) {
      RandomChange(f, random, history);
      // The loop serves a few records, sometimes all of them: changes come while runs go on.
      const int served = static_cast<int>(random() % 12);
      for (int i = 0; (served == 0 || i < served) && desktop_->PumpOne(); ++i) {
      }
      const auto presented = LastPresent(f);
      if (f->LayerForm1->RedrawPending() > 0 || presented == lastChecked_) continue;
      const std::string difference = CompareWithWholeFrame(f);
      ASSERT_EQ(difference, "") << "frame " << checked << " at scale " << scale_ << " after: " << history.str();
      lastChecked_ = LastPresent(f);
      ++checked;
      history.str("");
    }
    EXPECT_GE(checked, frames);
    End();
  }

  std::optional<platform::Desktop::Clock::time_point> lastChecked_;
};

TEST_F(DamageFramesTest, FramesFromDamageEqualWholeFramesAtScaleOne) { RunRandomFrames(20261216, 1000); }

TEST_F(DamageFramesTest, FramesFromDamageEqualWholeFramesAtScaleTwo) {
  scale_ = 2.0;
  RunRandomFrames(9, 1000);
}

// The comparison sees a change nobody reported: a picture changed behind the form's back
// stays wrong on the screen until a whole frame, and the check says where.
TEST_F(DamageFramesTest, AChangeWithoutItsDamageReportIsCaught) {
  TForm1* f = StartWithPictures();
  Move(OnPanel());
  Move(OnButton(2));
  ASSERT_EQ(CompareWithWholeFrame(f), "");
  imaging::TBitmap32& picture = Button(f, 2)->LayerBitmap();
  ASSERT_GT(picture.Width(), 0);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.Image().Bits()[static_cast<std::ptrdiff_t>(y) * picture.Image().Stride() + 4 * x] ^= 0x55;
  // A reported change elsewhere makes a frame; the unreported one is not in it.
  f->ImageLayerControl2->SetVisible(!f->ImageLayerControl2->Visible());
  desktop_->Pump();
  EXPECT_NE(CompareWithWholeFrame(f), "");
  End();
}

}  // namespace
}  // namespace app
