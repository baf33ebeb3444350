// dock_hover_cycle: the real launcher on a simulated desktop that does the CPU work of the
// X11 present path (the premultiply and compare into the shared image, the window's alpha
// rows and shape) without a display, driven through hover cycles as a person makes them: into the
// strip (the panel widens), onto a button (the zoom, then the hint), off the dock (the hover
// check notices, the collapse). Meant to run under callgrind (scripts/bench does):
// `MeasuredCycles` is the only part collected, and the stage functions below are what
// the instruction counts are split by.
//   dock_hover_cycle [--scale S] [--warmup N] [--cycles N] [--button I] [--memory 1]
// With --memory 1 the cycles go along the dock and the heap is printed every hundred.
#include <malloc.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/unit1.h"
#include "imaging/bitmap32.h"
#include "layers/layer_form.h"
#include "platform/components/application.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/desktop/x11_frame_presenter.h"
#include "platform/desktop/x11_shape.h"
#include "platform/runtime/sysutils.h"
#include "platform/windows/mouse_input.h"
#include "platform/windows/window_system.h"

namespace {

// The shape step of a present: the alpha rows brought up to the frame, the rectangles built
// and compared with the ones the window has (what x11::ApplyAlphaShapes does before it
// sends anything).
__attribute__((noinline)) bool ShapeStage(const platform::x11::FrameView& frame, platform::x11::ShapeState& last) {
  platform::x11::UpdateAlphaRows(frame, last.Rows);
  std::vector<platform::x11::ShapeRect> shape = platform::x11::RectsOfRows(last.Rows);
  if (last.Set && last.Rects == shape) return false;
  last.Set = true;
  last.Rects = std::move(shape);
  return true;
}

// The shared image's step: what differs inside the damage is copied into the image the X
// server reads (x11::FramePresenter::Stage without the server); `shownChanged` tells
// whether the window's shape needs computing.
__attribute__((noinline)) std::size_t CopyStage(const platform::LayeredFrame& frame, std::vector<std::uint8_t>& shown,
                                                bool& holdsShown, bool& shownChanged) {
  const std::size_t bytes = static_cast<std::size_t>(frame.Width) * frame.Height * 4;
  shownChanged = true;
  if (!holdsShown || shown.size() != bytes || frame.Damage.empty()) {
    shown.assign(frame.Pixels.begin(), frame.Pixels.end());
    holdsShown = true;
    return 1;
  }
  shownChanged = false;
  std::size_t parts = 0;
  for (const platform::TRect& area : frame.Damage)
    if (!platform::x11::CopyChanged(frame, shown.data(), area, &shownChanged).Empty()) ++parts;
  return parts;
}

// The shared image's step of a frame of straight pixels: the damaged rows premultiplied and
// compared with the image in one pass, written where they differ (x11::FramePresenter::
// StageStraight without the server); the image is the window's storage.
__attribute__((noinline)) std::size_t StraightStage(const platform::StraightFrame& frame,
                                                    std::vector<std::uint8_t>& shown, bool& holdsFrame,
                                                    std::vector<platform::TRect>& written, bool& shownChanged) {
  const std::size_t bytes = static_cast<std::size_t>(frame.Width) * frame.Height * 4;
  const bool partial = holdsFrame && frame.Builds && shown.size() == bytes && !frame.Damage.empty();
  written.clear();
  if (partial) {
    written.assign(frame.Damage.begin(), frame.Damage.end());
  } else {
    written.push_back({0, 0, frame.Width, frame.Height});
    shown.resize(bytes);
  }
  shownChanged = false;
  std::size_t parts = 0;
  for (const platform::TRect& area : written)
    if (!platform::x11::PremultiplyChanged(frame, shown.data(), area, &shownChanged).Empty()) ++parts;
  holdsFrame = true;
  if (!partial) {
    shownChanged = true;
    return 1;
  }
  return parts;
}

// Hands out its own storage for the window's picture, as the real desktop does, and
// presents as the real desktop does under a compositor.
class PresentingDesktop : public platform::SimulatedDesktop {
 public:
  platform::LayeredFrame* LayeredBuffer(platform::HWND, int width, int height) override {
    buffer_.Pixels.resize(static_cast<std::size_t>(width) * height * 4);
    return &buffer_;
  }
  bool PresentLayered(platform::HWND, const platform::LayeredFrame& frame) override {
    ++presents_;
    bool shownChanged = true;
    holdsFrame_ = false;
    if (CopyStage(frame, shown_, holdsShown_, shownChanged) == 0) return true;  // nothing changed: nothing sent
    if (shownChanged && ShapeStage(platform::x11::FrameView::Of(frame), shape_)) ++shapeChanges_;
    return true;
  }
  platform::StraightWrite WriteLayeredStraight(platform::HWND, const platform::StraightFrame& frame) override {
    holdsShown_ = false;
    width_ = frame.Width;
    height_ = frame.Height;
    parts_ = StraightStage(frame, shown_, holdsFrame_, written_, shownChanged_);
    return platform::StraightWrite::Written;
  }
  bool PresentWritten(platform::HWND) override {
    ++presents_;
    if (parts_ == 0) return true;  // nothing changed: nothing sent
    if (shownChanged_ && ShapeStage({shown_.data(), width_, height_, written_}, shape_)) ++shapeChanges_;
    return true;
  }
  long Presents() const { return presents_; }
  long ShapeChanges() const { return shapeChanges_; }

 private:
  platform::LayeredFrame buffer_;
  std::vector<std::uint8_t> shown_;
  bool holdsShown_ = false;
  // The straight path's: the shared image holds the last frame, what was written of it.
  bool holdsFrame_ = false;
  std::vector<platform::TRect> written_;
  int width_ = 0;
  int height_ = 0;
  std::size_t parts_ = 0;
  bool shownChanged_ = true;
  platform::x11::ShapeState shape_;
  long presents_ = 0;
  long shapeChanges_ = 0;
};

void WriteGradient(const std::string& path, int side, int seed) {
  imaging::TBitmap32 b;
  b.SetSize(side, side);
  std::uint8_t* row = b.Image().Bits();
  for (int y = 0; y < side; ++y, row += b.Image().Stride())
    for (int x = 0; x < side; ++x) {
      row[4 * x + 0] = static_cast<std::uint8_t>(x * 255 / side);
      row[4 * x + 1] = static_cast<std::uint8_t>(y * 255 / side);
      row[4 * x + 2] = static_cast<std::uint8_t>(seed * 40);
      row[4 * x + 3] = 255;
    }
  std::vector<std::uint8_t> png;
  b.WriteData(png);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The staged folder: six 100 x 100 pictures, default factors, a hint per button.
std::string StageFolder() {
  char pattern[] = "/tmp/dock-hover-cycle-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a folder in /tmp");
  const std::string dir = pattern;
  ::mkdir((dir + "/picture").c_str(), 0755);
  std::string config;
  for (int i = 0; i < 6; ++i) {
    WriteGradient(dir + "/picture/picture" + std::to_string(i) + ".png", 100, i);
    config += "[button" + std::to_string(i) + "]\nNormal_state=0.699999988079071\nElevated_state=0.800000011920929\n"
              "Raised_state=1\nEffect_count_step=20\nInterpolation_Style=8\nPicture=picture" + std::to_string(i) +
              ".png\nCommand=/bin/true\nHint=Button " + std::to_string(i) + "\n\n";
  }
  std::ofstream(dir + "/config.ini") << config;
  return dir;
}

class Cycler {
 public:
  Cycler(PresentingDesktop& desktop, app::TForm1& form) : desktop_(desktop), form_(form) {}

  // Into the strip beside button i, onto it, away; each step runs until the dock is quiet.
  void Cycle(int i) {
    const int row = kTop + 81 + 99 * i;
    Move({9, row});
    Move({75, row});
    Move({1200, 540});
    // Nothing tells the window the mouse left: its hover check notices.
    for (int k = 0; k < 100 && form_.LayerForm1->CurrentControl(); ++k) Tick();
    // The collapse runs from the queue, paced by the presents; then one more check.
    Tick();
    if (form_.LayerForm1->CurrentControl()) throw std::runtime_error("the hover check did not notice the mouse leave");
  }

 private:
  static constexpr int kTop = (1040 - 652) / 2;  // the window, centred in the work area

  void Move(platform::TPoint screen) {
    desktop_.SetCursor(screen);
    const platform::HWND wnd = form_.Handle();
    const platform::TRect b = platform::GetWindowBounds(wnd);
    if (b.Contains(screen)) {
      platform::MouseInput input;
      input.Client = {screen.X - b.Left, screen.Y - b.Top};
      platform::PostMouseInput(wnd, input);
    }
    desktop_.Pump();
  }
  void Tick() {
    desktop_.AdvanceTime(std::chrono::milliseconds(100));
    desktop_.Pump();
  }

  PresentingDesktop& desktop_;
  app::TForm1& form_;
};

__attribute__((noinline)) void MeasuredCycles(Cycler& cycler, int button, int cycles) {
  for (int c = 0; c < cycles; ++c) cycler.Cycle(button);
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  int warmup = 6, cycles = 1, button = 2;
  bool memory = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--scale") scale = std::atof(argv[i + 1]);
    else if (opt == "--warmup") warmup = std::atoi(argv[i + 1]);
    else if (opt == "--cycles") cycles = std::atoi(argv[i + 1]);
    else if (opt == "--button") button = std::atoi(argv[i + 1]);
    else if (opt == "--memory") memory = std::atoi(argv[i + 1]) != 0;
    else {
      std::fprintf(stderr, "dock_hover_cycle: unknown option '%s'\n", argv[i]);
      return 2;
    }
  }
  const std::string dir = StageFolder();
  platform::OverrideExeFolder(dir + "/");
  platform::FormatSettings().DecimalSeparator = '.';
  auto owned = std::make_unique<PresentingDesktop>();
  PresentingDesktop& desktop = *owned;
  desktop.SetMonitors({platform::TMonitor{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, scale}});
  desktop.SetFrameHistory(false);
  long presents = 0, shapes = 0;
  {
    platform::TApplication application(std::move(owned));
    app::InitApplication(application);
    app::TForm1* form = application.CreateForm<app::TForm1>();
    application.Run();
    for (int k = 0; k < form->Bitmaps32List2->Images()->Count(); ++k)
      if (form->Bitmaps32List2->GetBitmap(k)->Width() != 100)
        throw std::runtime_error("button " + std::to_string(k) + " has no picture of 100 pixels");
    Cycler cycler(desktop, *form);
    // Every button once, as a person moving along the dock does.
    for (int c = 0; c < warmup; ++c) cycler.Cycle(c % 6);
    const long p0 = desktop.Presents(), s0 = desktop.ShapeChanges();
    if (memory) {
      // The heap in use and held after each hundred cycles along the dock: it stays flat.
      for (int c = 1; c <= cycles; ++c) {
        cycler.Cycle(c % 6);
        if (c % 100 == 0) {
          const struct mallinfo2 m = ::mallinfo2();
          std::printf("after %d cycles: heap in use %zu bytes, held %zu bytes\n", c, m.uordblks, m.arena + m.hblkhd);
        }
      }
    } else {
      MeasuredCycles(cycler, button, cycles);
    }
    presents = desktop.Presents() - p0;
    shapes = desktop.ShapeChanges() - s0;
    desktop.TriggerEndSession();
  }
  std::printf("hover cycles: %d at scale %g on button %d, %ld presents, %ld shape changes\n", cycles, scale, button,
              presents, shapes);
  std::filesystem::remove_all(dir);
  return 0;
}
