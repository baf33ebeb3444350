// The open-picture dialog on a real X display: a path typed into the file-name field with
// Return chooses it (a name without extension gets DefaultExt, several quoted names give
// several files), Escape and the program's own Close choose nothing, our queue keeps being
// served while the dialog is open, the preview shows the typed picture scaled to fit, and
// ending the session is not held up by an open dialog; a dialog that looks at the settings
// folder leaves the one-dock lock in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/components/open_picture_dialog.h"
#include "platform/runtime/instance_lock.h"
#include "platform/graphics/image.h"
#include "platform/graphics/png_encoder.h"
#include "platform/windows/file_dialogs.h"
#include "platform/windows/timers.h"
#include "tests/display/display_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using display_support::Capture;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::RunTool;

constexpr char kTitle[] = "dock-open-picture-probe";
constexpr UINT kOpen = WM_USER + 1;

// A picture of one opaque colour, written with our own PNG encoder.
void WriteSolidPng(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto image = graphics::Image::CreateFromScan0(width, height);
  std::uint8_t* p = image->Bits();
  for (int i = 0; i < width * height; ++i, p += 4) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 255;
  }
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(graphics::EncodePng(*image, bytes), graphics::Status::Ok);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The dialog's window while it is shown, as xdotool names it; empty otherwise.
std::string DialogWindow() {
  std::string out = Capture(std::string("xdotool search --onlyvisible --name '^") + kTitle + "$' 2>/dev/null");
  return out.substr(0, out.find('\n'));
}

// A dialog opened by a posted message, as a menu item's click opens it: its Execute runs inside
// one of our handlers. A message posted just before it opens and a 30 ms timer tell whether
// our queue is served while it is open; once the dialog is on screen the timer hands each tick
// to the test's step until the step says it is done.
class FileDialogDisplayTest : public testing::Test {
 protected:
  using Step = std::function<bool(const std::string& window, int call)>;

  void SetUp() override {
    RegisterDialogClasses();
    WriteSolidPng(folder_.file("wide.png"), 400, 200, 255, 0, 255);
    WriteSolidPng(folder_.file("small.png"), 40, 30, 0, 160, 0);
    owner_ = MakeComponent<TComponent>(nullptr);
    dialog_ = NewComponent<TOpenPictureDialog>(*owner_);
    dialog_->SetTitle(kTitle);
    dialog_->SetInitialDir(folder_.path());
    dialog_->SetFilter("Pictures (*.png;*.bmp)|*.png;*.bmp|Everything|*");
    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    helper_ = CreateWindowHandle(params, [this](TMessage& m) {
      if (m.Msg == WM_USER) postedServed_ = dialog_->IsOpen() ? "while open" : "not while open";
      if (m.Msg != kOpen) return;
      PostMessage(helper_, WM_USER, 0, 0);  // waits behind this handler: served inside the dialog's loop
      executed_ = dialog_->Execute();
      returned_ = true;
    });
    SetTimer(helper_, 7, 30, [this](HWND, UINT, std::uintptr_t, std::uint32_t) { Tick(); });
  }

  void TearDown() override {
    CloseOpenFileDialog();
    KillTimer(helper_, 7);
    DestroyWindow(helper_);
    owner_.reset();
    PumpFor(100);
  }

  void Tick() {
    if (!dialog_->IsOpen()) return;
    ++ticksWhileOpen_;
    // Never hang the run: a dialog nobody closes is closed after 15 s, by the program and,
    // should that fail, by Escape.
    if (ticksWhileOpen_ > 500) {
      CloseOpenFileDialog();
      if (ticksWhileOpen_ % 50 == 0) RunTool("xdotool key Escape key Escape");
      return;
    }
    if (stepDone_) return;
    const std::string window = DialogWindow();
    if (window.empty()) return;  // not shown yet
    // A few ticks more with the dialog on screen: the timer goes on, not just once.
    if (++ticksWhileShown_ < 5) return;
    stepDone_ = step_(window, stepCalls_++);
  }

  // Opens the dialog, runs `step` on the ticks once it is shown, and serves the loop until
  // Execute has returned.
  void OpenAndThen(Step step) {
    step_ = std::move(step);
    returned_ = false;
    executed_ = false;
    stepDone_ = false;
    stepCalls_ = 0;
    ticksWhileOpen_ = 0;
    ticksWhileShown_ = 0;
    postedServed_ = "never";
    PostMessage(helper_, kOpen, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return returned_; }, 20000)) << "the dialog never closed";
  }

  // A step that types `text` into the focused file-name field, then presses each key of
  // `keys` in turn, five ticks apart, so that each is handled before the next comes.
  static Step TypeThen(std::string text, std::vector<std::string> keys) {
    return [text, keys](const std::string& window, int call) {
      if (call == 0) {
        RunTool("xdotool windowfocus --sync " + window);
        if (!text.empty()) RunTool("xdotool type --delay 5 '" + text + "'");
      }
      if (call % 5 != 0) return false;
      const std::size_t key = static_cast<std::size_t>(call / 5);
      RunTool("xdotool key " + keys[key]);
      return key + 1 == keys.size();
    };
  }

  testing_support::TempFolder folder_;
  ComponentPtr<TComponent> owner_;
  TOpenPictureDialog* dialog_ = nullptr;
  HWND helper_ = 0;
  Step step_;
  bool returned_ = false;
  bool executed_ = false;
  bool stepDone_ = false;
  int stepCalls_ = 0;
  int ticksWhileOpen_ = 0;
  int ticksWhileShown_ = 0;
  std::string postedServed_;
};

TEST_F(FileDialogDisplayTest, WhatTheUserTypesOrPressesDecidesWhatExecuteReturns) {
  const std::string dir = folder_.path();
  const TOpenOptions sizing = OpenOptionBit(ofEnableSizing);
  const struct {
    const char* name;
    TOpenOptions options;
    std::string defaultExt;
    std::string fileName;  // offered in the field when the dialog opens
    int filterIndex;       // the pair selected when it opens; the user keeps it
    Step step;
    bool chosen;
    std::vector<std::string> files;
  } cases[] = {
      {"full path and Return", sizing, "", "", 1, TypeThen(dir + "wide.png", {"Return"}), true, {dir + "wide.png"}},
      {"full path of a file that must exist and Return", OpenOptionBit(ofFileMustExist), "", "", 1,
       TypeThen(dir + "small.png", {"Return"}), true, {dir + "small.png"}},
      {"name without extension gets DefaultExt", sizing, "png", "", 1, TypeThen(dir + "wide", {"Return"}), true,
       {dir + "wide.png"}},
      {"several quoted names", OpenOptionBit(ofAllowMultiSelect), "", "", 1,
       TypeThen("\"small.png\" \"wide.png\"", {"Return"}), true, {dir + "small.png", dir + "wide.png"}},
      {"the offered name and Return, second filter", sizing, "", dir + "small.png", 2, TypeThen("", {"Return"}), true,
       {dir + "small.png"}},
      {"Escape", sizing, "", "", 1, TypeThen("", {"Escape"}), false, {}},
      // The first Escape closes the list of completions under the field, the second the dialog.
      {"typed name, then Escape twice", sizing, "", "", 2, TypeThen(dir + "wide.png", {"Escape", "Escape"}), false, {}},
      {"closed by the program", sizing, "", "", 1,
       [](const std::string&, int) {
         CloseOpenFileDialog();
         return true;
       },
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_->SetOptions(c.options);
    dialog_->SetDefaultExt(c.defaultExt);
    dialog_->SetFileName(c.fileName);
    dialog_->SetFilterIndex(c.filterIndex);
    OpenAndThen(c.step);
    EXPECT_LT(ticksWhileOpen_, 500) << "closed by the watchdog, not by the user";
    EXPECT_EQ(executed_, c.chosen);
    if (c.chosen) {
      EXPECT_EQ(dialog_->Files(), c.files);
      EXPECT_EQ(dialog_->FileName(), c.files.front());
    } else {
      EXPECT_EQ(dialog_->FileName(), c.fileName);
    }
    EXPECT_EQ(dialog_->FilterIndex(), c.filterIndex);
    // Our queue went on while the dialog was open: the message posted just before it
    // opened, and the timer.
    EXPECT_EQ(postedServed_, "while open");
    EXPECT_GE(ticksWhileOpen_, 5);
    PumpFor(150);
    EXPECT_EQ(DialogWindow(), "") << "the dialog is still shown";
  }
}

TEST_F(FileDialogDisplayTest, ThePreviewShowsTheTypedPictureScaledToFit) {
  display_support::Screenshot shot;
  OpenAndThen([&](const std::string& window, int call) {
    if (call == 0) {
      RunTool("xdotool windowfocus --sync " + window + " type --delay 5 'wide.png'");
      return false;
    }
    if (call < 10) return false;  // the field, the list and the preview catch up
    if (call == 10) {
      shot = display_support::TakeScreenshot();
      if (const char* folder = std::getenv("DOCK_DISPLAY_SHOTS"); folder && *folder)
        RunTool(std::string("import -window root ") + folder + "/" +
                (display_support::CompositorExpected() ? "composited-" : "plain-") + "file-dialog-preview.png");
    }
    // The first Escape closes the list of completions under the field, the second the dialog.
    if (call == 10 || call == 15) RunTool("xdotool key Escape");
    return call == 15;
  });
  EXPECT_FALSE(executed_);
  EXPECT_LT(ticksWhileOpen_, 500) << "closed by the watchdog, not by the user";
  ASSERT_EQ(shot.Width, 1920) << "no screenshot was taken";

  // The 400 x 200 magenta picture, the only magenta on the screen: shrunk to the pane's
  // width, half as high, every pixel of its rectangle drawn.
  int left = shot.Width, top = shot.Height, right = -1, bottom = -1, count = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      const auto p = shot.At(x, y);
      if (p.R < 240 || p.G > 15 || p.B < 240) continue;
      ++count;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  ASSERT_GT(count, 0) << "no preview on the screen";
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  EXPECT_GE(width, 180);
  EXPECT_LE(width, 220);
  EXPECT_NEAR(height, width / 2, 1);
  EXPECT_EQ(count, width * height);
}

// Whether another process could lock `file` now, as a second dock would try.
bool AnotherProcessCouldLock(const std::string& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::_exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The dialog guesses the type of every file of the folder it shows, the lock file too, by
// opening and closing it: the dock's lock outlives that.
TEST_F(FileDialogDisplayTest, ShowingTheSettingsFolderKeepsTheLock) {
  testing_support::TempFolder runtime;
  const InstanceLock lock = LockSettingsFolder(folder_.path(), runtime.path());
  ASSERT_EQ(lock.state(), InstanceLock::State::Taken) << lock.Error();
  ASSERT_FALSE(AnotherProcessCouldLock(lock.File()));
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, lock.File().c_str(), IN_CLOSE_NOWRITE), 0);
  bool looked = false, lockedWhileOpen = true;
  OpenAndThen([&](const std::string&, int call) {
    alignas(struct inotify_event) char events[4096];
    if (::read(watch, events, sizeof events) > 0) looked = true;
    // Until the dialog has opened and closed the lock file, or some 6 s.
    if (!looked && call < 200) return false;
    lockedWhileOpen = !AnotherProcessCouldLock(lock.File());
    RunTool("xdotool key Escape");
    return true;
  });
  ::close(watch);
  EXPECT_FALSE(executed_);
  if (!looked) GTEST_SKIP() << "this toolkit's dialog never opened the lock file";
  EXPECT_TRUE(lockedWhileOpen) << "the dialog's look at dock.lock ended the lock";
  EXPECT_FALSE(AnotherProcessCouldLock(lock.File())) << "the lock is gone after the dialog";
}

TEST(FileDialogEndingTest, AnOpenDialogDoesNotHoldUpTheEndOfTheSession) {
  testing_support::TempFolder dir;
  // The menu's ending script serves any probe that writes "open" once its modal loop runs.
  const std::string command =
      std::string(DOCK_MENU_ENDING_SCRIPT) + " " + DOCK_DIALOG_ENDING_PROBE + " " + dir.path();
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The dialog was open when SIGTERM came; it closed as cancelled and the program ended.
  EXPECT_EQ(dir.Read("log"), "open\nexecute returned false\nloop ended\nended\n") << dir.Read("probe.out");
  EXPECT_EQ(dir.Read("status"), "0\n") << dir.Read("probe.out");
}

}  // namespace
