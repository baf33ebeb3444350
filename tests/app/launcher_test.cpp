// The launcher window at work: showing, applying the records, loading the pictures, the dock
// magnification with its hint bubble, and what the mouse buttons do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"
#include "layers/effect_list.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/desktop/simulated_menus.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::MouseAction;
using platform::MouseButton;
using platform::TPoint;

// A section of the settings file with the given values.
std::string Section(int i, const std::string& keys) { return "[button" + std::to_string(i) + "]\n" + keys; }

class LauncherTest : public LauncherFixture {
 protected:
  // The mouse goes off the window: the hover check notices at its next tick.
  void Leave() {
    Move({1000, 500});
    desktop_->AdvanceTime(std::chrono::milliseconds(100));
    desktop_->Pump();
  }
  std::vector<float> Factors(TForm1* f) {
    std::vector<float> v;
    for (int i = 0; i < ButtonCount; ++i) v.push_back(Button(f, i)->Effect()->StretchNormal());
    return v;
  }
  std::vector<bool> Visibility(TForm1* f) {
    std::vector<bool> v;
    for (int i = 0; i < ButtonCount; ++i) v.push_back(Button(f, i)->Visible());
    return v;
  }
  bool Collapsed(TForm1* f) {
    return f->ImageLayerControl1->Effect()->Image() == 1 && Visibility(f) == std::vector<bool>(ButtonCount, false) &&
           !f->ImageLayerControl2->Visible() && !f->TextLayerControl1->Visible();
  }
  std::vector<std::string> ReportTexts() const {
    std::vector<std::string> v;
    for (const auto& r : desktop_->ErrorReports()) v.push_back(r.Text);
    return v;
  }
};

TEST_F(LauncherTest, ShowingPlacesTheCollapsedDockAndAppliesTheRecords) {
  dir_.Write("config.ini", Section(0, "Normal_state=0.5\nRaised_state=1.25\nEffect_count_step=300\n"
                                      "Interpolation_Style=262\nHint=Files\n"));
  TForm1* f = StartAndShow();
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(std::vector<int>({f->Left(), f->Top(), f->Width(), f->Height()}), std::vector<int>({0, kWindowTop, 353, 652}));
  EXPECT_EQ(f->LayerForm1->FormNormalState(), layers::fsLeft);
  EXPECT_TRUE(Collapsed(f));
  EXPECT_EQ(f->ImageLayerControl1->Effect()->Image(), 1);

  const layers::TStretchButton* e = Button(f, 0)->Effect();
  EXPECT_EQ(e->StretchNormal(), 0.5f);
  EXPECT_EQ(e->StretchOver(), 1.25f);
  EXPECT_EQ(e->StretchDown(), 1.25f);
  EXPECT_EQ(e->EffectCountStep(), 44);  // the low 8 bits of 300
  EXPECT_EQ(e->InterpolationStyle(), imaging::InterpolationModeNearestNeighbor);  // 262 & 255
  EXPECT_EQ(Button(f, 0)->Hint(), "Files");
  const layers::TStretchButton* d = Button(f, 5)->Effect();
  EXPECT_EQ(d->StretchNormal(), 0.7f);
  EXPECT_EQ(d->StretchOver(), 1.0f);
  EXPECT_EQ(d->EffectCountStep(), 20);
  EXPECT_EQ(d->InterpolationStyle(), imaging::isInterpolationModeHighQualityBicubic);
  EXPECT_EQ(f->Bitmaps32List2->Images()->Count(), ButtonCount);
  EXPECT_TRUE(desktop_->ErrorReports().empty());

  // Applying the same records again changes nothing, so no zoom run starts.
  const size_t frames = desktop_->Frames().size();
  f->ApplyConfig();
  desktop_->Pump();
  EXPECT_EQ(desktop_->Frames().size(), frames);
}

// A PNG that declares the given size and holds no pixel data.
std::string DeclaredPng(std::uint32_t width, std::uint32_t height) {
  std::string ihdr = "IHDR";
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 0xFF);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\x00\x00\x00\x0d", 4) + ihdr + "CRC!";
}

TEST_F(LauncherTest, PicturesAreReadOnlyByPlainNamesFromThePictureFolder) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  ::mkdir(dir_.file("picture/sub").c_str(), 0755);
  WritePicture(dir_.file("picture/good.png"), 7, 5);
  WritePicture(dir_.file("picture/sub/inner.png"), 9, 9);
  WritePicture(dir_.file("outside.png"), 11, 11);
  dir_.Write("picture/broken.png", "\x89PNG\r\n\x1a\n truncated");
  dir_.Write("picture/empty.png", "");
  dir_.Write("picture/text.png", "not a picture at all\n");
  dir_.Write("picture/huge.png", DeclaredPng(20000, 20000));
  struct Case {
    std::string picture;
    int width;
  };
  // Two starts of six buttons each.
  const Case cases[2][ButtonCount] = {
      {{"good.png", 7}, {"../outside.png", 0}, {dir_.file("picture/good.png"), 0}, {"sub/inner.png", 0}, {"sub", 0},
       {"broken.png", 0}},
      {{"missing.png", 0}, {"empty.png", 0}, {"text.png", 0}, {"huge.png", 0}, {"..", 0}, {"good.png", 7}},
  };
  for (const auto& round : cases) {
    std::string config;
    for (int i = 0; i < ButtonCount; ++i) config += Section(i, "Picture=" + round[i].picture + "\n");
    dir_.Write("config.ini", config);
    TForm1* f = StartAndShow();
    ASSERT_EQ(f->Bitmaps32List2->Images()->Count(), ButtonCount);
    for (int i = 0; i < ButtonCount; ++i) {
      SCOPED_TRACE(round[i].picture);
      EXPECT_EQ(f->Bitmaps32List2->GetBitmap(i)->Width(), round[i].width);
      EXPECT_EQ(f->FButtons[static_cast<size_t>(i)].Picture.str(), round[i].picture);  // the record keeps it
    }
    EXPECT_TRUE(desktop_->ErrorReports().empty());
    End();
    EXPECT_NE(dir_.Read("config.ini").find("Picture=" + round[1].picture + "\n"), std::string::npos);
  }

  // Showing the window anew reads the folder again.
  TForm1* f = StartAndShow();
  WritePicture(dir_.file("picture/good.png"), 3, 4);
  f->Hide();
  f->Show();
  desktop_->Pump();
  EXPECT_EQ(f->Bitmaps32List2->GetBitmap(5)->Width(), 3);
  EXPECT_EQ(f->Bitmaps32List2->Images()->Count(), ButtonCount);
}

TEST_F(LauncherTest, AMissingPictureFolderLeavesEveryPictureEmpty) {
  dir_.Write("config.ini", Section(0, "Picture=good.png\n"));
  TForm1* f = StartAndShow();
  ASSERT_EQ(f->Bitmaps32List2->Images()->Count(), ButtonCount);
  for (int i = 0; i < ButtonCount; ++i) EXPECT_EQ(f->Bitmaps32List2->GetBitmap(i)->Width(), 0);
  EXPECT_TRUE(desktop_->ErrorReports().empty());
}

TEST_F(LauncherTest, ARefusedValueStopsApplyingReportsOnceAndLoadsNoPicture) {
  struct Case {
    std::string key;
    std::string message;
    float normal3;  // what button 3 holds afterwards
  };
  const Case cases[] = {
      {"Normal_state=0", "The value can not be less than 0.01", 0.75f},
      {"Effect_count_step=256", "The value can not be less than 1", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testing_support::TempFolder dir;
    platform::OverrideExeFolder(dir.path());
    ::mkdir(dir.file("picture").c_str(), 0755);
    WritePicture(dir.file("picture/good.png"), 7, 5);
    std::string config;
    for (int i = 0; i < ButtonCount; ++i) {
      const std::string normal = i == 3 && c.key.starts_with("Normal_state") ? c.key : "Normal_state=0.5";
      config += Section(i, normal + "\nPicture=good.png\nHint=h\n" + (i == 3 ? c.key + "\n" : ""));
    }
    dir.Write("config.ini", config);

    TForm1* f = StartAndShow();
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(f->Visible());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Button(f, i)->Effect()->StretchNormal(), 0.5f) << i;
      EXPECT_EQ(Button(f, i)->Hint(), "h") << i;
    }
    EXPECT_EQ(Button(f, 3)->Effect()->StretchNormal(), c.normal3);
    EXPECT_EQ(Button(f, 3)->Effect()->EffectCountStep(), 20);
    for (int i = 3; i < ButtonCount; ++i) EXPECT_EQ(Button(f, i)->Hint(), "") << i;
    EXPECT_EQ(Button(f, 4)->Effect()->StretchNormal(), 0.75f);
    EXPECT_EQ(f->Bitmaps32List2->Images()->Count(), 0);  // the rest of the showing was skipped
    EXPECT_TRUE(Collapsed(f));
    End();
    // The record kept the refused value, and the file keeps it for the next start.
    const std::string written = dir.Read("config.ini");
    EXPECT_NE(written.find(c.key + "\n", written.find("[button3]")), std::string::npos) << written;
  }
}

// Distinct values per button show that each button takes its own record's factor.
// `extra2` goes into button 2's section before its factors (the first of two same keys counts).
std::string DistinctFactors(const std::string& extra2 = "") {
  std::string config;
  for (int i = 0; i < ButtonCount; ++i)
    config += Section(i, (i == 2 ? extra2 : "") + "Normal_state=0.5" + std::to_string(i) + "\nElevated_state=0.8" +
                             std::to_string(i) + "\nRaised_state=1.1\nEffect_count_step=4\n");
  return config;
}
float NormalOf(int i) { return std::stof("0.5" + std::to_string(i)); }
float ElevatedOf(int i) { return std::stof("0.8" + std::to_string(i)); }

TEST_F(LauncherTest, TheDockExpandsAndMagnifiesAroundTheHoveredButton) {
  dir_.Write("config.ini", DistinctFactors());
  TForm1* f = StartAndShow();
  ASSERT_TRUE(Collapsed(f));

  Move(OnPanel());
  EXPECT_EQ(f->LayerForm1->CurrentControl(), f->ImageLayerControl1);
  EXPECT_EQ(Visibility(f), std::vector<bool>(ButtonCount, true));
  EXPECT_EQ(f->ImageLayerControl1->Effect()->Image(), 0);
  for (int i = 0; i < ButtonCount; ++i) EXPECT_EQ(Factors(f)[static_cast<size_t>(i)], NormalOf(i));

  struct Case {
    int hovered;
    int neighbour1, neighbour2;  // -1: none
  };
  for (const Case c : {Case{2, 1, 3}, Case{3, 2, 4}, Case{0, 1, -1}, Case{5, -1, 4}}) {
    SCOPED_TRACE("hovering button " + std::to_string(c.hovered));
    Move(OnButton(c.hovered));
    ASSERT_EQ(f->LayerForm1->CurrentControl(), Button(f, c.hovered));
    EXPECT_EQ(f->FNeighbour1, c.neighbour1 < 0 ? nullptr : Button(f, c.neighbour1));
    EXPECT_EQ(f->FNeighbour2, c.neighbour2 < 0 ? nullptr : Button(f, c.neighbour2));
    for (int i = 0; i < ButtonCount; ++i) {
      const bool elevated = i == c.hovered || i == c.neighbour1 || i == c.neighbour2;
      EXPECT_EQ(Factors(f)[static_cast<size_t>(i)], elevated ? ElevatedOf(i) : NormalOf(i)) << i;
      EXPECT_EQ(static_cast<bool>(Button(f, i)->OnEffectEnd), i == c.hovered) << i;
    }
  }

  // Back onto the panel: every button rests at its own factor; neighbours stay recorded.
  Move(OnPanel());
  for (int i = 0; i < ButtonCount; ++i) EXPECT_EQ(Factors(f)[static_cast<size_t>(i)], NormalOf(i));
  EXPECT_EQ(f->FNeighbour2, Button(f, 4));

  // Off the window: collapsed, factors left as they were.
  Move(OnButton(1));
  const std::vector<float> before = Factors(f);
  Leave();
  EXPECT_EQ(f->LayerForm1->CurrentControl(), nullptr);
  EXPECT_TRUE(Collapsed(f));
  EXPECT_EQ(Factors(f), before);
}

TEST_F(LauncherTest, TheHintBubbleShowsBesideTheHoveredButtonOnceItsZoomEnds) {
  dir_.Write("config.ini", Section(1, "Hint=Terminal\n") + Section(2, "Hint=Files\n"));
  TForm1* f = StartAndShow();
  Move(OnPanel());
  Move(OnButton(1));  // the run ends inside the pump
  EXPECT_TRUE(f->ImageLayerControl2->Visible());
  EXPECT_TRUE(f->TextLayerControl1->Visible());
  EXPECT_EQ(f->ImageLayerControl2->Top(), 118 + 43);
  EXPECT_EQ(f->TextLayerControl1->Top(), 118 + 43 + 8);
  EXPECT_EQ(f->ImageLayerControl2->Left(), 143);
  EXPECT_EQ(f->TextLayerControl1->Caption(), "Terminal");

  // A button without a hint shows none; the bubble left from before goes.
  Move(OnButton(0));
  EXPECT_FALSE(f->ImageLayerControl2->Visible());
  EXPECT_FALSE(f->TextLayerControl1->Visible());

  // The mouse moves on before the zoom ends: the run still ends, but no bubble shows.
  desktop_->InjectMouse(MouseAction::Move, MouseButton::None, OnButton(2));
  while (f->LayerForm1->CurrentControl() != Button(f, 2)) ASSERT_TRUE(desktop_->PumpOne());
  desktop_->InjectMouse(MouseAction::Move, MouseButton::None, OnPanel());
  desktop_->Pump();
  EXPECT_EQ(f->TextLayerControl1->Caption(), "Files");  // its handler ran
  EXPECT_FALSE(f->ImageLayerControl2->Visible());

  // Onto the bubble itself: the dock collapses.
  Move(OnButton(1));
  ASSERT_TRUE(f->ImageLayerControl2->Visible());
  Move({143 + 100, kWindowTop + 118 + 43 + 3});
  EXPECT_TRUE(Collapsed(f));
}

// Under XWayland the pointer's position stays at the last point over an X window once the
// pointer is over a Wayland surface: the hover check keeps seeing the dock. The window's
// leave is what tells it the pointer went.
TEST_F(LauncherTest, ALeaveOfTheWindowCollapsesTheDockWhereThePositionStaysOnIt) {
  dir_.Write("config.ini", Section(2, "Hint=Files\n"));
  TForm1* f = StartAndShow();
  Move(OnPanel());
  Move(OnButton(2));
  ASSERT_TRUE(f->ImageLayerControl2->Visible());
  // No leave: the position still on button 2, the dock stays open through many checks.
  desktop_->AdvanceTime(std::chrono::milliseconds(1000));
  desktop_->Pump();
  EXPECT_EQ(f->LayerForm1->CurrentControl(), Button(f, 2));
  desktop_->InjectLeave(f->Handle());
  desktop_->Pump();
  EXPECT_TRUE(Collapsed(f));
  // The hover check, still reading the old point, does not open it again; coming back does.
  desktop_->AdvanceTime(std::chrono::milliseconds(1000));
  desktop_->Pump();
  EXPECT_TRUE(Collapsed(f));
  Move(OnPanel());
  EXPECT_EQ(f->LayerForm1->CurrentControl(), f->ImageLayerControl1);
}

// A run of button 2 ends (its end waits in the queue) while the mouse is already on its way
// onto it: the hover gives it the bubble's handler and a new zoom before that older end is
// served. Every point of the zoom-down is tried as the moment the mouse arrives; the bubble
// is never seen while button 2 still zooms, and shows once its own zoom has ended.
bool ZoomingDown(const layers::TEffectList* runs, const layers::TCustomLayerControl* c) {
  for (int i = 0; i < runs->Count(); ++i)
    if (runs->Items(i)->Control() == c && runs->Items(i)->Delta < 0) return true;
  return false;
}

TEST_F(LauncherTest, AnOlderRunsEndServedAfterTheHoverShowsNoBubbleBeforeTheZoomEnds) {
  dir_.Write("config.ini", Section(2, "Hint=Files\n"));
  TForm1* f = StartAndShow();
  layers::TEffectList* runs = f->LayerForm1->EffectList();
  bool raced = false;  // the order that matters came up: the hover served before the old end
  for (int k = 0; k < 200; ++k) {
    SCOPED_TRACE("records served before the mouse reaches button 2: " + std::to_string(k));
    Move(OnPanel());
    Move(OnButton(1));  // button 2 zooms up as a neighbour and rests there
    ASSERT_FALSE(runs->HasEffect(Button(f, 2)));
    desktop_->InjectMouse(MouseAction::Move, MouseButton::None, OnButton(4));  // button 2 zooms down
    int served = 0;
    while (served < k && desktop_->PumpOne()) ++served;
    if (served < k) break;  // every point of the zoom-down has been tried
    // The zoom-down ends in the record that hands the mouse to the form (each pass ends with
    // the mouse messages waiting): its end is posted, then the hover is served.
    desktop_->InjectMouse(MouseAction::Move, MouseButton::None, OnButton(2));
    while (f->LayerForm1->CurrentControl() != Button(f, 2)) {
      const bool before = ZoomingDown(runs, Button(f, 2));
      ASSERT_TRUE(desktop_->PumpOne());
      raced = raced || (before && !ZoomingDown(runs, Button(f, 2)) &&
                        f->LayerForm1->CurrentControl() == Button(f, 2));
    }
    do {
      if (f->ImageLayerControl2->Visible()) {
        ASSERT_FALSE(runs->HasEffect(Button(f, 2)));
      }
    } while (desktop_->PumpOne());
    EXPECT_EQ(f->LayerForm1->CurrentControl(), Button(f, 2));
    EXPECT_TRUE(f->ImageLayerControl2->Visible());
    EXPECT_EQ(f->TextLayerControl1->Caption(), "Files");
  }
  EXPECT_TRUE(raced);
}

TEST_F(LauncherTest, AFactorRefusedWhileMagnifyingStopsTheHandlerWithOneReport) {
  dir_.Write("config.ini", DistinctFactors("Elevated_state=0.01\n"));
  TForm1* f = StartAndShow();
  Move(OnPanel());
  const std::vector<float> before = Factors(f);
  Move(OnButton(2));
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"The value can not be less than 0.01"});
  EXPECT_EQ(Factors(f), before);
  EXPECT_EQ(f->FNeighbour1, nullptr);
  // Moving within the same button raises nothing new; the next button is served.
  Move({OnButton(2).X + 5, OnButton(2).Y + 5});
  EXPECT_EQ(desktop_->ErrorReports().size(), 1u);
  Move(OnButton(4));
  EXPECT_EQ(Factors(f)[4], ElevatedOf(4));
  EXPECT_EQ(desktop_->ErrorReports().size(), 1u);
}

TEST_F(LauncherTest, ReleasesLaunchTheButtonsCommandOrOpenTheMenu) {
  const std::string script = dir_.file("launch.sh");
  dir_.Write("launch.sh", "#!/bin/sh\n");
  ::chmod(script.c_str(), 0755);
  dir_.Write("config.ini", Section(1, "Command=" + script + "\n") + Section(2, "Command=-rf\n") +
                               Section(3, "Command=no-such-program-here\n"));
  StartAndShow();
  Move(OnPanel());

  Click(OnPanel(), MouseButton::Left);
  Click(OnButton(0), MouseButton::Left);  // no command
  EXPECT_TRUE(desktop_->ShellItems().empty());

  Click(OnButton(1), MouseButton::Left);
  Click(OnButton(1), MouseButton::Middle);
  EXPECT_EQ(desktop_->ShellItems(), (std::vector<std::string>{script, script}));
  ASSERT_EQ(desktop_->Spawns().size(), 2u);
  EXPECT_EQ(desktop_->Spawns()[0].Program, script);

  // Texts that name nothing reach the shell's "open" and start nothing.
  Click(OnButton(2), MouseButton::Left);
  Click(OnButton(3), MouseButton::Left);
  EXPECT_EQ(desktop_->ShellItems().size(), 4u);
  EXPECT_EQ(desktop_->Spawns().size(), 2u);
  EXPECT_TRUE(desktop_->ErrorReports().empty());

  // The right button opens the menu at the cursor, on the panel and on a button alike.
  menus_.menus().Dismiss();
  Click(OnPanel(), MouseButton::Right);
  menus_.menus().Choose("Option...");  // does nothing yet
  menus_.menus().Choose("Close");
  Click(OnButton(4), MouseButton::Right);
  ASSERT_EQ(menus_.menus().Shown().size(), 2u);
  EXPECT_EQ(menus_.menus().Shown()[0].At, OnPanel());
  EXPECT_EQ(platform::SimulatedMenus::Captions(menus_.menus().Shown()[0].Model),
            (std::vector<std::string>{"Option...", "-", "Close"}));
  EXPECT_EQ(menus_.menus().Shown()[1].At, OnButton(4));
  EXPECT_FALSE(app_->Terminated());
  Click(OnButton(4), MouseButton::Right);
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(desktop_->Spawns().size(), 2u);

  app_->RemoveComponent(app_->MainForm()).reset();
  EXPECT_NE(dir_.Read("config.ini").find("Command=" + script + "\n"), std::string::npos);
}

}  // namespace
}  // namespace app
