// What the buttons do with their applications' windows on the simulated desktop, whose
// window manager raises, restores, minimises and closes as a real one does: the click rules,
// the wheel, the button's menu and the pulse of a mark whose window asks for attention.
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "app/button_menu.h"
#include "app/running_indicators.h"
#include "layers/indicator_layer_control.h"
#include "platform/desktop/simulated_menus.h"
#include "tests/app/launcher_fixture.h"

namespace platform {
// A request as a failure shows it: "activate 2 at 4242".
void PrintTo(const SimulatedDesktop::WindowRequest& r, std::ostream* os) {
  using K = SimulatedDesktop::WindowRequest::Kind;
  *os << (r.What == K::Activate ? "activate " : r.What == K::Minimize ? "minimise " : "close ") << r.Id << " at " << r.Time;
}
}  // namespace platform

namespace app {
namespace {

using platform::MouseButton;
using platform::TManagedWindow;
using Request = platform::SimulatedDesktop::WindowRequest;
using Kind = Request::Kind;

constexpr std::uint32_t kClickTime = 4242;

// A window of `instance` at place `stacking` (0 the bottom) on the current workspace.
TManagedWindow Win(std::uint64_t id, const std::string& instance, int stacking) {
  TManagedWindow w;
  w.Id = id;
  w.Instance = w.Class = instance;
  w.Stacking = stacking;
  w.Title = instance + " " + std::to_string(id);
  return w;
}
TManagedWindow Active(TManagedWindow w) { return w.Active = true, w; }
TManagedWindow Minimized(TManagedWindow w) { return w.Minimized = true, w; }
TManagedWindow Asking(TManagedWindow w) { return w.Attention = true, w; }
TManagedWindow Elsewhere(TManagedWindow w) { return w.OnCurrentWorkspace = false, w; }

class ButtonWindowsTest : public LauncherFixture {
 protected:
  // Button 0 starts the script "editor", button 1 the script "viewer".
  TForm1* StartWithCommands() {
    for (const char* name : {"editor", "viewer"}) {
      dir_.Write(name, "#!/bin/sh\n");
      ::chmod(dir_.file(name).c_str(), 0755);
    }
    dir_.Write("config.ini", "[button0]\nCommand=" + dir_.file("editor") + "\n[button1]\nCommand=" + dir_.file("viewer") + "\n");
    TForm1* f = StartAndShow();
    indicators_ = f->FIndicators.get();
    EXPECT_NE(indicators_, nullptr);
    desktop_->SetLastUserActionTime(kClickTime);
    Move(OnPanel());  // the buttons take the mouse on the wide panel
    return f;
  }
  void SetWindows(std::optional<std::vector<TManagedWindow>> windows) {
    desktop_->SetManagedWindows(std::move(windows));
    desktop_->Pump();
  }
  void ShiftClick(platform::TPoint p) {
    desktop_->InjectMouse(platform::MouseAction::Press, MouseButton::Left, p, platform::MK_SHIFT);
    desktop_->InjectMouse(platform::MouseAction::Release, MouseButton::Left, p, platform::MK_SHIFT);
    desktop_->Pump();
  }
  void Wheel(platform::TPoint p, int delta) {
    desktop_->InjectWheel(p, delta);
    desktop_->Pump();
  }
  std::optional<std::uint64_t> ActiveWindow() const {
    for (const TManagedWindow& w : desktop_->ManagedWindows().value_or(std::vector<TManagedWindow>{}))
      if (w.Active) return w.Id;
    return std::nullopt;
  }
  // How much brighter than the bar the mark's middle is.
  int MarkLight(TForm1* f, int i) {
    const auto* w = desktop_->Window(f->Handle());
    const platform::TRect r = indicators_->Mark(i)->DeviceBounds();
    const std::size_t at = (static_cast<std::size_t>((r.Top + r.Bottom) / 2) * w->Frame->Width + (r.Left + r.Right) / 2) * 4;
    return w->Frame->Pixels[at] + w->Frame->Pixels[at + 1] + w->Frame->Pixels[at + 2];
  }
  bool BlinkTimer() const {
    for (const auto& [key, timer] : desktop_->Timers())
      if (timer.Interval == TRunningIndicators::kBlinkMs) return true;
    return false;
  }
  void Tick() {
    for (const auto& [key, timer] : desktop_->Timers())
      if (timer.Interval == TRunningIndicators::kBlinkMs) {
        desktop_->AdvanceTime(timer.Due - desktop_->Now());
        desktop_->Pump();
        return;
      }
    ADD_FAILURE() << "no blink timer";
  }
  // The mark's light at each of `ticks` ticks: on and off in turn while it pulses.
  bool Alternates(TForm1* f, int i, int ticks = 5) {
    const int bar = MarkLight(f, 5);  // button 5 has no window: its mark is off
    std::vector<bool> seen;
    for (int k = 0; k < ticks; ++k) {
      Tick();
      seen.push_back(MarkLight(f, i) > bar + 150);
    }
    for (std::size_t k = 1; k < seen.size(); ++k)
      if (seen[k] == seen[k - 1]) return false;
    return true;
  }
  TRunningIndicators* indicators_ = nullptr;
};

enum class Gesture { Left, Middle, ShiftLeft, WheelDown, WheelUp };

// One gesture on button 0 (the editor's) with the windows as given: what is asked of the
// window manager, and whether the command is started.
TEST_F(ButtonWindowsTest, ClickRules) {
  const TManagedWindow other = Active(Win(9, "other", 5));
  struct Case {
    const char* Name;
    std::optional<std::vector<TManagedWindow>> Windows;
    Gesture What;
    std::vector<Request> Asked;
    bool Starts;
  };
  const Case cases[] = {
      {"no window", std::vector<TManagedWindow>{other}, Gesture::Left, {}, true},
      {"no window manager's list", std::nullopt, Gesture::Left, {}, true},
      {"one, inactive", std::vector{Win(1, "editor", 0), other}, Gesture::Left, {{Kind::Activate, 1, kClickTime}}, false},
      {"one, active", std::vector{Active(Win(1, "editor", 0))}, Gesture::Left, {{Kind::Minimize, 1, 0}}, false},
      {"one minimised", std::vector{Minimized(Win(1, "editor", 0)), other}, Gesture::Left, {{Kind::Activate, 1, kClickTime}}, false},
      {"two, second active: the other", std::vector{Win(1, "editor", 0), Active(Win(2, "editor", 1))}, Gesture::Left,
       {{Kind::Activate, 1, kClickTime}}, false},
      {"two inactive: the topmost", std::vector{Win(1, "editor", 3), Win(2, "editor", 1), other}, Gesture::Left,
       {{Kind::Activate, 1, kClickTime}}, false},
      {"an urgent one comes first", std::vector{Active(Win(1, "editor", 1)), Asking(Win(2, "editor", 0))}, Gesture::Left,
       {{Kind::Activate, 2, kClickTime}}, false},
      {"the urgent one is active: answered", std::vector{Active(Asking(Win(1, "editor", 0)))}, Gesture::Left,
       {{Kind::Minimize, 1, 0}}, false},
      {"on another workspace", std::vector{Elsewhere(Win(1, "editor", 0)), other}, Gesture::Left,
       {{Kind::Activate, 1, kClickTime}}, false},
      {"active, the other on another workspace", std::vector{Active(Win(1, "editor", 1)), Elsewhere(Win(2, "editor", 0))},
       Gesture::Left, {{Kind::Minimize, 1, 0}}, false},
      {"middle", std::vector{Active(Win(1, "editor", 0))}, Gesture::Middle, {}, true},
      {"shift", std::vector{Active(Win(1, "editor", 0))}, Gesture::ShiftLeft, {}, true},
      {"wheel down: the next", std::vector{Active(Win(1, "editor", 2)), Win(2, "editor", 1), Win(3, "editor", 0)},
       Gesture::WheelDown, {{Kind::Activate, 2, kClickTime}}, false},
      {"wheel up: the previous", std::vector{Active(Win(1, "editor", 2)), Win(2, "editor", 1), Win(3, "editor", 0)},
       Gesture::WheelUp, {{Kind::Activate, 3, kClickTime}}, false},
      {"wheel, none active: the topmost", std::vector{Win(1, "editor", 0), Win(2, "editor", 1), other}, Gesture::WheelDown,
       {{Kind::Activate, 2, kClickTime}}, false},
      {"wheel, the only window active", std::vector{Active(Win(1, "editor", 0))}, Gesture::WheelDown, {}, false},
      {"wheel without windows", std::vector<TManagedWindow>{other}, Gesture::WheelUp, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWithCommands();
    SetWindows(c.Windows);
    switch (c.What) {
      case Gesture::Left: Click(OnButton(0), MouseButton::Left); break;
      case Gesture::Middle: Click(OnButton(0), MouseButton::Middle); break;
      case Gesture::ShiftLeft: ShiftClick(OnButton(0)); break;
      case Gesture::WheelDown: Wheel(OnButton(0), -platform::WHEEL_DELTA); break;
      case Gesture::WheelUp: Wheel(OnButton(0), platform::WHEEL_DELTA); break;
    }
    EXPECT_EQ(desktop_->WindowRequests(), c.Asked);
    ASSERT_EQ(desktop_->Spawns().size(), c.Starts ? 1u : 0u);
    if (c.Starts) {
      EXPECT_EQ(desktop_->Spawns()[0].Program, dir_.file("editor"));
    }
    End();
  }
}

// The same rules asked for from elsewhere (a key, the command line), with the time of that
// action: activation carries it, and a start is announced with it.
TEST_F(ButtonWindowsTest, ActivateAndLaunchTakeTheActionsTime) {
  TForm1* f = StartWithCommands();
  SetWindows(std::vector{Win(1, "editor", 0), Active(Win(9, "other", 1))});
  f->ActivateButton(0, 7000);
  f->ActivateButton(0, 7001);
  EXPECT_EQ(desktop_->WindowRequests(), (std::vector<Request>{{Kind::Activate, 1, 7000}, {Kind::Minimize, 1, 0}}));
  f->LaunchButton(0, 7002);
  ASSERT_EQ(desktop_->Spawns().size(), 1u);
  EXPECT_EQ(desktop_->LastUserActionTime(), 7002u);
  f->ActivateButton(1, 7003);  // the viewer has no window: it starts
  f->ActivateButton(ButtonCount, 7004);
  f->LaunchButton(-1, 7005);
  ASSERT_EQ(desktop_->Spawns().size(), 2u);
  EXPECT_EQ(desktop_->Spawns()[1].Program, dir_.file("viewer"));
  End();
}

// Repeated clicks visit every window once in turn, in the order they were stacked at the
// first click, although each activation raises the window it brings forward; then the turn
// starts again. The simulated window manager raises as a real one does.
TEST_F(ButtonWindowsTest, RepeatedClicksVisitEveryWindowInTurn) {
  StartWithCommands();
  SetWindows(std::vector{Win(1, "editor", 0), Win(2, "editor", 1), Active(Win(3, "editor", 2)), Win(7, "viewer", 3)});
  std::vector<std::uint64_t> visited;
  for (int k = 0; k < 6; ++k) {
    Click(OnButton(0), MouseButton::Left);
    visited.push_back(ActiveWindow().value_or(0));
  }
  EXPECT_EQ(visited, (std::vector<std::uint64_t>{2, 1, 3, 2, 1, 3}));

  // The user brings other windows forward by other means: a new turn from the stacking as
  // it is now (2, 1, 3 from the top).
  desktop_->ActivateManagedWindow(1, 0);
  desktop_->ActivateManagedWindow(2, 0);
  desktop_->Pump();
  Click(OnButton(0), MouseButton::Left);
  EXPECT_EQ(ActiveWindow(), 1u);
  // The wheel goes on with the same turn, both ways.
  Wheel(OnButton(0), -platform::WHEEL_DELTA);
  EXPECT_EQ(ActiveWindow(), 3u);
  Wheel(OnButton(0), platform::WHEEL_DELTA);
  EXPECT_EQ(ActiveWindow(), 1u);
  // Small turns (a touchpad) add up to a notch.
  const std::size_t asked = desktop_->WindowRequests().size();
  Wheel(OnButton(0), -40);
  Wheel(OnButton(0), -40);
  EXPECT_EQ(desktop_->WindowRequests().size(), asked);
  Wheel(OnButton(0), -40);
  EXPECT_EQ(ActiveWindow(), 3u);
  End();
}

// The menu of a button whose entry has two actions and whose application has two windows.
TEST_F(ButtonWindowsTest, TheMenuListsWindowsAndActions) {
  dir_.Write("notes-app", "#!/bin/sh\n");
  ::chmod(dir_.file("notes-app").c_str(), 0755);
  const std::string app = dir_.file("notes-app");
  dir_.Write("notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=" + app +
                                  " %U\nStartupWMClass=Notes\nActions=compose;private;\n\n"
                                  "[Desktop Action compose]\nName=Compose & Send\nExec=" + app +
                                  " --compose\n\n[Desktop Action private]\nName=Private\nExec=" + app + " --private %U\n");
  dir_.Write("config.ini", "[button0]\nCommand=" + dir_.file("notes.desktop") + "\n");
  TForm1* f = StartAndShow();
  ASSERT_NE(f->FIndicators, nullptr);
  desktop_->SetLastUserActionTime(kClickTime);
  Move(OnPanel());
  TManagedWindow draft = Active(Win(1, "Notes", 1));
  draft.Title = "Draft & plan";
  TManagedWindow inbox = Minimized(Win(2, "Notes", 0));
  inbox.Title = "Inbox";
  SetWindows(std::vector{draft, inbox, Win(3, "other", 2), Win(4, "Notes", 3)});
  // Window 4 closes before the menu opens: it is not listed.
  SetWindows(std::vector{draft, inbox, Win(3, "other", 2)});

  auto& menus = menus_.menus();
  const auto open = [&](int button, const std::string& choice) {
    menus.Choose(choice);
    Click(OnButton(button), MouseButton::Right);
    desktop_->Pump();
    return platform::SimulatedMenus::Captions(menus.Shown().back().Model);
  };
  EXPECT_EQ(open(0, "[Inbox]"), (std::vector<std::string>{"Draft && plan", "[Inbox]", "Compose && Send", "Private",
                                                           "New Window", "Close All", "-", "Option...", "-", "Close"}));
  EXPECT_EQ(desktop_->WindowRequests(), (std::vector<Request>{{Kind::Activate, 2, kClickTime}}));

  open(0, "Private");
  ASSERT_EQ(desktop_->Spawns().size(), 1u);
  EXPECT_EQ(desktop_->Spawns()[0].Program, app);
  EXPECT_EQ(desktop_->Spawns()[0].Args, (std::vector<std::string>{"--private"}));

  open(0, "New Window");
  EXPECT_EQ(desktop_->ShellItems(), (std::vector<std::string>{dir_.file("notes.desktop")}));

  // Windows come and go while the menu is open: a window closed meanwhile asks nothing when
  // chosen, and "Close All" asks only the windows it listed that are still there (not one
  // that opened meanwhile).
  const auto whileOpen = [this](std::uint64_t gone, std::optional<TManagedWindow> come) {
    return [this, gone, come](const platform::SimulatedMenus::ShownMenu&) {
      std::vector<TManagedWindow> now = *desktop_->ManagedWindows();
      std::erase_if(now, [gone](const TManagedWindow& w) { return w.Id == gone; });
      if (come) now.push_back(*come);
      SetWindows(now);
    };
  };
  SetWindows(std::vector{draft, inbox, Win(3, "other", 2)});
  menus.WhileOpen = whileOpen(2, std::nullopt);
  open(0, "[Inbox]");  // listed as it was when the menu opened
  EXPECT_EQ(desktop_->WindowRequests(), (std::vector<Request>{{Kind::Activate, 2, kClickTime}}));
  SetWindows(std::vector{draft, inbox, Win(3, "other", 2)});
  menus.WhileOpen = whileOpen(1, Win(5, "Notes", 4));
  open(0, "Close All");
  menus.WhileOpen = nullptr;
  EXPECT_EQ(desktop_->WindowRequests(), (std::vector<Request>{{Kind::Activate, 2, kClickTime}, {Kind::Close, 2, kClickTime}}));
  SetWindows(std::vector{Win(3, "other", 2)});
  EXPECT_TRUE(desktop_->ErrorReports().empty());

  // No windows left: neither windows nor "Close All"; off the buttons, the dock's own menu.
  EXPECT_EQ(open(0, "Private"), (std::vector<std::string>{"Compose && Send", "Private", "New Window", "-", "Option...", "-", "Close"}));
  EXPECT_EQ(open(1, "New Window"), (std::vector<std::string>{"New Window", "-", "Option...", "-", "Close"}));
  menus.Dismiss();
  Click(OnPanel(), MouseButton::Right);
  EXPECT_EQ(platform::SimulatedMenus::Captions(menus.Shown().back().Model), (std::vector<std::string>{"Option...", "-", "Close"}));
  End();
}

TEST(ButtonMenuEntries, AnEntryWithItsOwnNewWindowGetsNoSecondOne) {
  const std::vector<platform::DesktopAction> actions{{"new-window", "Open a New Window", {"app", "--new"}}};
  const auto entries = ButtonMenuEntries({}, actions);
  std::vector<std::string> captions;
  for (const auto& e : entries) captions.push_back(e.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Open a New Window", "-"}));
}

TEST(ButtonMenuEntries, WindowCaptions) {
  struct Case {
    const char* Name;
    std::string Title;
    bool Minimized;
    std::string Expected;
  };
  const std::string e48(48, 'e');
  std::string accents;  // 50 two-byte characters
  for (int k = 0; k < 50; ++k) accents += "\xC3\xA9";
  const Case cases[] = {
      {"plain", "Inbox", false, "Inbox"},
      {"an ampersand is text", "R&D", false, "R&&D"},
      {"minimised", "Inbox", true, "[Inbox]"},
      {"no title: the class", "", false, "Notes"},
      {"blank title: the class", "   ", true, "[Notes]"},
      {"exactly the width", e48, false, e48},
      {"cut at a character", accents, false, accents.substr(0, 96) + "\u2026"},
  };
  for (const Case& c : cases) {
    TManagedWindow w = Win(1, "Notes", 0);
    w.Title = c.Title;
    w.Minimized = c.Minimized;
    EXPECT_EQ(WindowCaption(w), c.Expected) << c.Name;
  }
}

// While a window of the button's application asks for attention and is not the active
// one, its mark pulses; it stops when the window is brought forward. A request set for the
// button pulses it the same way, and either reason keeps it pulsing.
TEST_F(ButtonWindowsTest, AttentionPulsesTheMark) {
  TForm1* f = StartWithCommands();
  SetWindows(std::vector{Win(1, "editor", 0), Active(Win(9, "other", 1))});
  Move(OnPanel());
  EXPECT_FALSE(BlinkTimer()) << "nothing asks: nothing wakes the dock";
  // Only the buttons' windows are followed: another application's changes wake nobody.
  EXPECT_EQ(desktop_->WatchedStates(), (std::vector<std::uint64_t>{1}));

  SetWindows(std::vector{Asking(Win(1, "editor", 0)), Active(Win(9, "other", 1))});
  EXPECT_TRUE(indicators_->Pulsing(0));
  EXPECT_FALSE(indicators_->Pulsing(1));
  EXPECT_TRUE(Alternates(f, 0));

  // The click goes to the asking window; answered, the mark is steady on.
  Click(OnButton(0), MouseButton::Left);
  EXPECT_EQ(ActiveWindow(), 1u);
  EXPECT_FALSE(indicators_->Pulsing(0));
  EXPECT_FALSE(BlinkTimer());
  EXPECT_TRUE(indicators_->Running(0));

  // An active window that still asks (an urgency hint left set) has been answered.
  SetWindows(std::vector{Active(Asking(Win(1, "editor", 0)))});
  EXPECT_FALSE(indicators_->Pulsing(0));

  // The request, alone and together with an asking window.
  indicators_->SetAttentionRequest(1, true);
  EXPECT_TRUE(indicators_->Pulsing(1));
  EXPECT_TRUE(Alternates(f, 1));
  SetWindows(std::vector{Active(Win(1, "editor", 0)), Asking(Win(2, "viewer", 1))});
  indicators_->SetAttentionRequest(1, false);
  EXPECT_TRUE(indicators_->Pulsing(1)) << "the window still asks";
  EXPECT_TRUE(Alternates(f, 1));
  SetWindows(std::vector{Active(Win(1, "editor", 0)), Win(2, "viewer", 1)});
  EXPECT_FALSE(indicators_->Pulsing(1));
  EXPECT_FALSE(BlinkTimer());
  indicators_->SetAttentionRequest(1, true);
  indicators_->SetAttentionRequest(1, false);
  EXPECT_FALSE(BlinkTimer());
  End();
}

}  // namespace
}  // namespace app
