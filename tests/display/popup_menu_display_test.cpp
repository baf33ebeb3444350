// The popup menu on a real X display: a right click opens it at the cursor, our queue keeps
// being served while it is open, a clicked item acts once the menu has closed, Escape and a
// click outside choose nothing, and ending the session is not held up by an open menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/components/popup_menu.h"
#include "platform/windows/cursor.h"
#include "platform/windows/menus.h"
#include "platform/windows/timers.h"
#include "tests/display/display_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::RunTool;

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

// The rectangle of the mapped top-level window whose top-left corner is at `corner`, as the
// X server reports it.
std::optional<TRect> MappedWindowAt(TPoint corner) {
  const std::regex line(R"((0x[0-9a-f]+) .* (\d+)x(\d+)\+-?\d+\+-?\d+ +\+(-?\d+)\+(-?\d+))");
  std::istringstream children(Capture("xwininfo -root -children"));
  for (std::string text; std::getline(children, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    const TRect r{std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[4]) + std::stoi(m[2]), std::stoi(m[5]) + std::stoi(m[3])};
    if (r.Left != corner.X || r.Top != corner.Y) continue;
    if (Capture("xwininfo -id " + m[1].str()).find("IsViewable") != std::string::npos) return r;
  }
  return std::nullopt;
}

// How many pixels of `r` differ between two screenshots.
int ChangedPixels(const display_support::Screenshot& a, const display_support::Screenshot& b, TRect r) {
  int changed = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const auto p = a.At(x, y);
      const auto q = b.At(x, y);
      if (p.R != q.R || p.G != q.G || p.B != q.B) ++changed;
    }
  return changed;
}

// The launcher's menu ("Option...", a line, "Close") on a window that opens it at the cursor
// on a right-button release, as the dock's controls do. While the menu is open a step runs
// from a 30 ms timer; it is given the menu's window once the X server shows it.
class PopupMenuDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterMenuClasses();
    owner_ = MakeComponent<TComponent>(nullptr);
    menu_ = NewComponent<TPopupMenu>(*owner_);
    for (const char* caption : {"Option...", "-", "Close"}) {
      auto* item = NewComponent<TMenuItem>(*owner_);
      item->SetCaption(caption);
      item->OnClick = TNotifyEvent([this, caption](TObject*) {
        clicks_.push_back(std::string(caption) + (menu_->IsOpen() ? " while open" : ""));
      });
      menu_->Items()->Add(item);
    }
    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    helper_ = CreateWindowHandle(params, [this](TMessage& m) {
      if (m.Msg == WM_USER) postedServed_ = menu_->IsOpen() ? "while open" : "not while open";
    });
    params = WindowParams{};
    params.caption = "dock-popup-menu-probe";
    params.bounds = {300, 200, 700, 600};
    host_ = CreateWindowHandle(params, [this](TMessage& m) {
      if (m.Msg != WM_RBUTTONUP) return;
      TPoint at;
      if (!GetCursorPos(at)) return;
      openedAt_ = at;
      // Posted before the menu opens: served inside the menu's loop.
      PostMessage(helper_, WM_USER, 0, 0);
      menu_->SetPopupComponent(owner_.get());
      menu_->Popup(at.X, at.Y);
      returned_ = true;
    });
    ShowWindow(host_, SW_SHOW);
    SetTimer(helper_, 7, 30, [this](HWND, UINT, std::uintptr_t, std::uint32_t) { Tick(); });
    PumpFor(300);
  }

  void TearDown() override {
    CloseOpenMenu();
    KillTimer(helper_, 7);
    DestroyWindow(host_);
    DestroyWindow(helper_);
    owner_.reset();
    PumpFor(100);
  }

  void Tick() {
    if (!menu_->IsOpen()) return;
    ++ticksWhileOpen_;
    // Never hang the run: a menu nobody closes is closed after 10 s.
    if (ticksWhileOpen_ > 330) return CloseOpenMenu();
    if (stepDone_ || !openedAt_) return;
    const auto rect = MappedWindowAt(*openedAt_);
    if (!rect) return;  // not shown yet
    // A few ticks more with the menu on screen: the timer goes on, not just once.
    if (++ticksWhileShown_ < 3) return;
    stepDone_ = true;
    menuRect_ = rect;
    whileOpen_ = display_support::TakeScreenshot();
    if (whileOpenStep_) whileOpenStep_(*rect);
  }

  // Right-clicks at (x, y), runs `step` once the menu is shown, and serves the loop until
  // the handler that opened the menu has returned.
  void OpenAndThen(int x, int y, std::function<void(TRect)> step) {
    whileOpenStep_ = std::move(step);
    ASSERT_TRUE(RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)));
    PumpFor(200);
    before_ = display_support::TakeScreenshot();
    ASSERT_TRUE(RunTool("xdotool click 3"));
    ASSERT_TRUE(PumpUntil([&] { return returned_; }, 15000)) << "the menu never closed";
  }

  ComponentPtr<TComponent> owner_;
  TPopupMenu* menu_ = nullptr;
  HWND host_ = 0;
  HWND helper_ = 0;
  std::vector<std::string> clicks_;
  std::string postedServed_ = "never";
  std::optional<TPoint> openedAt_;
  bool returned_ = false;
  int ticksWhileOpen_ = 0;
  int ticksWhileShown_ = 0;
  bool stepDone_ = false;
  std::function<void(TRect)> whileOpenStep_;
  std::optional<TRect> menuRect_;
  display_support::Screenshot before_;
  display_support::Screenshot whileOpen_;
};

TEST_F(PopupMenuDisplayTest, RightClickOpensTheMenuAtTheCursorAndAClickedItemActsAfterItClosed) {
  OpenAndThen(420, 330, [](TRect menu) {
    // "Close" is the last entry: just above the menu's bottom edge.
    RunTool("xdotool mousemove " + std::to_string(menu.Left + menu.Width() / 2) + " " +
            std::to_string(menu.Bottom - 10) + " click 1");
  });
  ASSERT_TRUE(openedAt_.has_value());
  EXPECT_EQ(*openedAt_, (TPoint{420, 330}));
  ASSERT_TRUE(menuRect_.has_value()) << "no window appeared at the cursor";
  EXPECT_GT(menuRect_->Width(), 20);
  EXPECT_GT(menuRect_->Height(), 20);
  // What the user sees: the menu's pixels changed, the screen just left of and above it not.
  const TRect inside{menuRect_->Left + 2, menuRect_->Top + 2, menuRect_->Right - 2, menuRect_->Bottom - 2};
  EXPECT_GT(ChangedPixels(before_, whileOpen_, inside), inside.Width() * inside.Height() / 20);
  EXPECT_EQ(ChangedPixels(before_, whileOpen_, TRect{menuRect_->Left - 30, menuRect_->Top - 30, menuRect_->Left - 2,
                                                     menuRect_->Top - 2}),
            0);

  // Our queue went on while the menu was open: the message posted just before it opened,
  // and the timer.
  EXPECT_EQ(postedServed_, "while open");
  EXPECT_GE(ticksWhileOpen_, 3);

  // The item acts from the queue after Popup returned, once.
  EXPECT_TRUE(clicks_.empty());
  EXPECT_TRUE(PumpUntil([&] { return !clicks_.empty(); }, 3000));
  PumpFor(200);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Close"}));
  EXPECT_EQ(menu_->PopupComponent(), owner_.get());
}

TEST_F(PopupMenuDisplayTest, EscapeOrAClickOutsideClosesTheMenuWithoutChoosing) {
  const struct {
    const char* name;
    std::string command;
  } cases[] = {
      {"Escape", "xdotool key Escape"},
      {"click outside", "xdotool mousemove 1500 900 click 1"},
  };
  for (const auto& c : cases) {
    returned_ = false;
    stepDone_ = false;
    ticksWhileOpen_ = 0;
    ticksWhileShown_ = 0;
    menuRect_.reset();
    OpenAndThen(500, 400, [&](TRect) { RunTool(c.command); });
    EXPECT_TRUE(menuRect_.has_value()) << c.name;
    EXPECT_LT(ticksWhileOpen_, 330) << c.name << ": closed by the watchdog, not by the user";
    PumpFor(300);
    EXPECT_TRUE(clicks_.empty()) << c.name;
    EXPECT_FALSE(MappedWindowAt(TPoint{500, 400}).has_value()) << c.name << ": the menu is still shown";
    PumpFor(300);  // no double click with the next case
  }
}

TEST(PopupMenuEndingTest, AnOpenMenuDoesNotHoldUpTheEndOfTheSession) {
  testing_support::TempFolder dir;
  const std::string command =
      std::string(DOCK_MENU_ENDING_SCRIPT) + " " + DOCK_MENU_ENDING_PROBE + " " + dir.path();
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The menu was open when SIGTERM came; the loop and the program ended, nothing was chosen.
  EXPECT_EQ(dir.Read("log"), "open\npopup returned\nloop ended\nended\n") << dir.Read("probe.out");
  EXPECT_EQ(dir.Read("status"), "0\n") << dir.Read("probe.out");
}

}  // namespace
