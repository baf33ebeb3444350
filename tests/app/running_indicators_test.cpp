// The marks of running applications on the simulated desktop: they follow the window
// manager's list, blink after a click until the application's window appears, and leave
// hovering and clicking as they were.
#include <sys/stat.h>

#include <chrono>

#include "app/running_indicators.h"
#include "layers/indicator_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::MouseButton;
using platform::TManagedWindow;
using std::chrono::milliseconds;

class RunningIndicatorsTest : public LauncherFixture {
 protected:
  // Button 0 starts the script "editor", button 1 the script "viewer"; the others nothing.
  TForm1* StartWithCommands() {
    for (const char* name : {"editor", "viewer"}) {
      dir_.Write(name, "#!/bin/sh\n");
      ::chmod(dir_.file(name).c_str(), 0755);
    }
    dir_.Write("config.ini", "[button0]\nCommand=" + dir_.file("editor") + "\n[button1]\nCommand=" + dir_.file("viewer") + "\n");
    TForm1* f = StartAndShow();
    indicators_ = f->FIndicators.get();
    EXPECT_NE(indicators_, nullptr);
    return f;
  }
  void SetWindows(std::optional<std::vector<TManagedWindow>> windows) {
    desktop_->SetManagedWindows(std::move(windows));
    desktop_->Pump();
  }
  // How much brighter than the bar the mark's middle is: the mark is light, the bar brown.
  int MarkLight(TForm1* f, int i) {
    const auto* w = desktop_->Window(f->Handle());
    const platform::TRect r = indicators_->Mark(i)->DeviceBounds();
    const std::size_t at = (static_cast<std::size_t>((r.Top + r.Bottom) / 2) * w->Frame->Width + (r.Left + r.Right) / 2) * 4;
    return w->Frame->Pixels[at] + w->Frame->Pixels[at + 1] + w->Frame->Pixels[at + 2];
  }
  // Moves the clock to the blink timer's next elapse (the fades' frames move it too).
  void Tick() {
    for (const auto& [key, timer] : desktop_->Timers())
      if (timer.Interval == TRunningIndicators::kBlinkMs) {
        desktop_->AdvanceTime(timer.Due - desktop_->Now());
        desktop_->Pump();
        return;
      }
    ADD_FAILURE() << "no blink timer";
  }
  TRunningIndicators* indicators_ = nullptr;
};

TManagedWindow Win(std::uint64_t id, const std::string& instance, int pid = 0, int group = 0, bool skip = false) {
  TManagedWindow w;
  w.Id = id;
  w.Instance = w.Class = instance;
  w.Pid = pid;
  w.ProcessGroup = group;
  w.SkipTaskbar = skip;
  return w;
}

TEST_F(RunningIndicatorsTest, MarksFollowTheWindowManagersList) {
  TForm1* f = StartWithCommands();
  const int lightOff = MarkLight(f, 0), lightOff1 = MarkLight(f, 1);
  for (int i = 0; i < ButtonCount; ++i) EXPECT_FALSE(indicators_->Running(i)) << i;

  // A window of the editor: its mark shows on the collapsed strip, light on the brown bar.
  SetWindows(std::vector<TManagedWindow>{Win(1, "editor")});
  EXPECT_TRUE(indicators_->Running(0));
  EXPECT_FALSE(indicators_->Running(1));
  EXPECT_GT(MarkLight(f, 0), lightOff + 150);
  EXPECT_EQ(MarkLight(f, 1), lightOff1);

  // A second window, one that stays off the task bar, one of no button's.
  SetWindows(std::vector<TManagedWindow>{Win(1, "editor"), Win(2, "viewer", 0, 0, true), Win(3, "other")});
  EXPECT_TRUE(indicators_->Running(0));
  EXPECT_FALSE(indicators_->Running(1));

  // On the wide panel too.
  Move(OnPanel());
  EXPECT_GT(MarkLight(f, 0), lightOff + 150);

  // The window closes: the mark goes, and the frame there is the bar's again.
  SetWindows(std::vector<TManagedWindow>{});
  EXPECT_FALSE(indicators_->Running(0));
  Move({1900, 500});
  desktop_->AdvanceTime(milliseconds(500));
  desktop_->Pump();
  EXPECT_EQ(MarkLight(f, 0), lightOff);

  // The window manager ends (or never was): every mark is off and nothing is woken.
  SetWindows(std::vector<TManagedWindow>{Win(1, "editor")});
  EXPECT_TRUE(indicators_->Running(0));
  SetWindows(std::nullopt);
  EXPECT_FALSE(indicators_->Running(0));
  EXPECT_EQ(MarkLight(f, 0), lightOff);
  End();
}

// A button's desktop entry is read when the commands are set, not at each change of the
// window list: a list that changes with every window opened would read it again each time.
TEST_F(RunningIndicatorsTest, EntriesAreReadWhenTheCommandsChangeOnly) {
  dir_.Write("notes.desktop", "[Desktop Entry]\nType=Application\nExec=true\nStartupWMClass=First\n");
  dir_.Write("config.ini", "[button0]\nCommand=" + dir_.file("notes.desktop") + "\n");
  TForm1* f = StartAndShow();
  indicators_ = f->FIndicators.get();
  ASSERT_NE(indicators_, nullptr);
  SetWindows(std::vector<TManagedWindow>{Win(1, "first")});
  EXPECT_TRUE(indicators_->Running(0));
  dir_.Write("notes.desktop", "[Desktop Entry]\nType=Application\nExec=true\nStartupWMClass=Second\n");
  SetWindows(std::vector<TManagedWindow>{Win(1, "first"), Win(2, "second")});
  SetWindows(std::vector<TManagedWindow>{Win(2, "second")});
  EXPECT_FALSE(indicators_->Running(0)) << "the entry was read again at a change of the list";
  SetWindows(std::vector<TManagedWindow>{Win(1, "first")});
  EXPECT_TRUE(indicators_->Running(0));
  // The settings change (the editor's "Ok", a drop): now the entry is read again.
  indicators_->CommandsChanged();
  EXPECT_FALSE(indicators_->Running(0));
  SetWindows(std::vector<TManagedWindow>{Win(2, "second")});
  EXPECT_TRUE(indicators_->Running(0));
  End();
}

TEST_F(RunningIndicatorsTest, AClickBlinksUntilTheStartedProgramsWindowAppears) {
  TForm1* f = StartWithCommands();
  SetWindows(std::vector<TManagedWindow>{});
  Move(OnPanel());
  const auto timers = desktop_->Timers().size();
  const int off = MarkLight(f, 0);
  Click(OnButton(0), MouseButton::Left);
  ASSERT_EQ(desktop_->Spawns().size(), 1u);
  EXPECT_TRUE(indicators_->Blinking(0));
  EXPECT_FALSE(indicators_->Blinking(1));
  EXPECT_EQ(desktop_->Timers().size(), timers + 1);

  // On and off with every tick (the zoom's frames take time too, so the phase at the
  // click's end may be either).
  std::vector<bool> seen;
  for (int k = 0; k < 6; ++k) {
    seen.push_back(MarkLight(f, 0) > off + 150);
    Tick();
  }
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_NE(seen[k], seen[k - 1]) << "tick " << k;

  // A window that was there before or belongs to no one does not end it; the started
  // program's child (its process group) does, whatever its class.
  const int group = platform::SimulatedDesktop::kFirstSpawnGroup;
  SetWindows(std::vector<TManagedWindow>{Win(5, "unrelated")});
  EXPECT_TRUE(indicators_->Blinking(0));
  SetWindows(std::vector<TManagedWindow>{Win(5, "unrelated"), Win(6, "helper", group + 77, group)});
  EXPECT_FALSE(indicators_->Blinking(0));
  EXPECT_TRUE(indicators_->Running(0));
  EXPECT_EQ(desktop_->Timers().size(), timers) << "no timer once nothing blinks";
  desktop_->AdvanceTime(milliseconds(500));
  desktop_->Pump();
  EXPECT_GT(MarkLight(f, 0), off + 150);
  End();
}

TEST_F(RunningIndicatorsTest, TheBlinkEndsAfterTenSecondsWithoutAWindow) {
  TForm1* f = StartWithCommands();
  Move(OnPanel());
  const int off = MarkLight(f, 1);
  SetWindows(std::vector<TManagedWindow>{Win(9, "viewer")});
  const auto timers = desktop_->Timers().size();
  // A second copy of a running program (a middle click): the existing window does not
  // answer it.
  const auto clicked = desktop_->Now();
  Click(OnButton(1), MouseButton::Middle);
  EXPECT_TRUE(indicators_->Blinking(1));
  const auto until = [&](milliseconds after) {
    while (desktop_->Now() < clicked + after) {
      desktop_->AdvanceTime(milliseconds(100));
      desktop_->Pump();
    }
  };
  until(milliseconds(9200));
  EXPECT_TRUE(indicators_->Blinking(1)) << "still blinking at 9.2 s";
  until(milliseconds(10600));
  EXPECT_FALSE(indicators_->Blinking(1)) << "over at 10.6 s";
  EXPECT_EQ(desktop_->Timers().size(), timers);
  EXPECT_TRUE(indicators_->Running(1));
  EXPECT_GT(MarkLight(f, 1), off + 150);

  // Without a window manager a click starts the program and nothing blinks.
  SetWindows(std::nullopt);
  Click(OnButton(0), MouseButton::Left);
  EXPECT_EQ(desktop_->Spawns().size(), 2u);
  EXPECT_FALSE(indicators_->Blinking(0));
  EXPECT_EQ(desktop_->Timers().size(), timers);
  End();
}

// The marks lie over the bar and take no mouse: over a mark the panel is hovered as before,
// the buttons zoom and a click still reaches the button.
TEST_F(RunningIndicatorsTest, MarksLeaveHoverAndClicksAlone) {
  TForm1* f = StartWithCommands();
  SetWindows(std::vector<TManagedWindow>{Win(1, "editor"), Win(2, "viewer")});
  const layers::TIndicatorLayerControl* mark = indicators_->Mark(0);
  const platform::TPoint onMark{mark->Left() + mark->Width() / 2, kWindowTop + mark->Top() + mark->Height() / 2};
  Move(onMark);
  EXPECT_EQ(f->LayerForm1->CurrentControl(), f->ImageLayerControl1);
  Move(OnButton(0));
  EXPECT_EQ(f->LayerForm1->CurrentControl(), Button(f, 0));
  Click(OnButton(0), MouseButton::Left);
  ASSERT_EQ(desktop_->WindowRequests().size(), 1u);
  EXPECT_EQ(desktop_->WindowRequests()[0].Id, 1u);
  End();
}

}  // namespace
}  // namespace app
