#pragma once
// The program staged in a folder of its own on the simulated desktop (one 1920 x 1080
// monitor with a 40-pixel task bar): the settings file is read when the window is created,
// the pictures when it is shown, and the settings are written when the application ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/unit1.h"
#include "imaging/bitmap32.h"
#include "platform/components/application.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/runtime/sysutils.h"
#include "tests/support/simulated_desktop_fixture.h"
#include "tests/support/temp_folder.h"

namespace app {

// A picture file of the given size in one opaque green (0, 200, 0); with `corner`, the
// corner x corner squares at its four corners are fully transparent.
inline void WritePicture(const std::string& path, int width, int height, int corner = 0) {
  imaging::TBitmap32 b;
  b.SetSize(width, height);
  std::uint8_t* row = b.Image().Bits();
  for (int y = 0; y < height; ++y, row += b.Image().Stride())
    for (int x = 0; x < width; ++x) {
      const bool inCorner = (x < corner || x >= width - corner) && (y < corner || y >= height - corner);
      if (!inCorner) row[4 * x + 3] = 255, row[4 * x + 1] = 200;
    }
  std::vector<std::uint8_t> png;
  b.WriteData(png);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class LauncherFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSeparator_ = platform::FormatSettings().DecimalSeparator;
    platform::FormatSettings().DecimalSeparator = '.';
    platform::OverrideExeFolder(dir_.path());
  }
  void TearDown() override {
    app_.reset();
    platform::OverrideExeFolder("");
    platform::FormatSettings().DecimalSeparator = savedSeparator_;
  }

  // Creates the launcher window (the settings are read); nothing is shown yet.
  TForm1* Start() {
    auto desktop = std::make_unique<platform::SimulatedDesktop>();
    desktop_ = desktop.get();
    desktop_->SetSingleMonitor(1920, 1080, 40);
    if (scale_ != 1.0) desktop_->SetMonitors({platform::TMonitor{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, scale_}});
    app_ = std::make_unique<platform::TApplication>(std::move(desktop));
    InitApplication(*app_);
    return app_->CreateForm<TForm1>();
  }
  // Creates the window and runs the loop until it has nothing more to do: the window is
  // shown and its first frames are on the screen.
  TForm1* StartAndShow() {
    TForm1* form = Start();
    app_->Run();
    return form;
  }
  // Ends the program the way the session does (or, with `fromMenu`, as "Close" does); the
  // settings are written as it goes.
  void End(bool fromMenu = false) {
    app_->Run();
    if (fromMenu) {
      app_->MainForm()->Close();
    } else {
      desktop_->TriggerEndSession();
    }
    EXPECT_TRUE(app_->Terminated());
    // The application destroys its forms first, as here, while its desktop still shows reports.
    testing::internal::CaptureStderr();
    app_->RemoveComponent(app_->MainForm()).reset();
    stderr_ = testing::internal::GetCapturedStderr();
    reports_ = desktop_->ErrorReports();
    app_.reset();
  }

  // Where things are on that desktop: the window lies against the left edge of the work area
  // (0, 0, 1920, 1040), centred.
  static constexpr int kWindowTop = (1040 - 652) / 2;
  static platform::TPoint OnPanel() { return {8, kWindowTop + 300}; }
  // Button i at its middle height, where no neighbour overlaps it, and over the wide panel:
  // the buttons have no pictures here, and where nothing is drawn the mouse passes through.
  static platform::TPoint OnButton(int i) { return {40, kWindowTop + 19 + 99 * i + 62}; }
  layers::TStretchButtonLayerControl* Button(TForm1* f, int i) { return f->FButtons[static_cast<size_t>(i)].Control; }

  void Move(platform::TPoint p) {
    desktop_->InjectMouse(platform::MouseAction::Move, platform::MouseButton::None, p);
    desktop_->Pump();
  }
  void Click(platform::TPoint p, platform::MouseButton button) {
    desktop_->InjectMouse(platform::MouseAction::Press, button, p);
    desktop_->InjectMouse(platform::MouseAction::Release, button, p);
    desktop_->Pump();
  }

  testing_support::TempFolder dir_;
  double scale_ = 1.0;  // the monitor's device pixels per logical pixel, from the next Start
  testing_support::SimulatedMenusInstalled menus_;
  std::unique_ptr<platform::TApplication> app_;
  platform::SimulatedDesktop* desktop_ = nullptr;
  std::vector<platform::SimulatedDesktop::ErrorReport> reports_;
  std::string stderr_;
  char savedSeparator_ = '.';
};

}  // namespace app
