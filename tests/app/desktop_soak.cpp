// The launcher on the simulated desktop for a long while, built with the address, leak and
// undefined-behaviour checkers: seeded random hovers and leaves, clicks that start commands,
// the settings editor opened and closed with "Ok" and "Cancel", and pictures reloaded while
// their files change (some of them broken). Any checker report ends the run; at the end no
// memory may be left behind and the error log may hold each message once.
//
// DOCK_SOAK_COUNTS="hovers,clicks,openings,reloads" sets the amounts (a full run by
// default); DOCK_SOAK_SEED the seed of the random choices.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/unit2.h"
#include "imaging/bitmaps32_list.h"
#include "imaging/custom_log.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/components/button.h"
#include "platform/components/edit.h"
#include "platform/components/list_box.h"
#include "platform/desktop/simulated_controls.h"
#include "platform/desktop/simulated_menus.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::MouseAction;
using platform::MouseButton;
using platform::TPoint;
using Clock = std::chrono::steady_clock;

struct Counts {
  int hovers = 10000;
  int clicks = 1000;
  int openings = 1000;
  int reloads = 1000;
};

Counts CountsFromEnvironment() {
  Counts c;
  if (const char* s = std::getenv("DOCK_SOAK_COUNTS")) {
    std::istringstream in(s);
    char comma = 0;
    in >> c.hovers >> comma >> c.clicks >> comma >> c.openings >> comma >> c.reloads;
    if (!in) ADD_FAILURE() << "DOCK_SOAK_COUNTS is not \"hovers,clicks,openings,reloads\": " << s;
  }
  return c;
}

unsigned SeedFromEnvironment() {
  const char* s = std::getenv("DOCK_SOAK_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 1u;
}

// Broken picture files of different kinds: each fails in a way of its own.
const std::vector<std::string> kBrokenPictures = {
    "not a picture at all",
    std::string("\x89PNG\r\n\x1a\n", 8) + "cut short",
    "BM" + std::string(60, '\xff'),
    std::string("\0\0\1\0\1\0", 6) + std::string(40, '\x7f'),  // an icon directory that leads nowhere
};

class DesktopSoak : public LauncherFixture {
 protected:
  static TPoint OnStrip(int i) { return {8, kWindowTop + 19 + 99 * i + 62}; }
  static TPoint Away() { return {1000, 500}; }
  // Lets the clock run in frame-sized steps, as the dock's timers would see it.
  void Wait(int ms) {
    for (int t = 0; t < ms; t += 20) {
      desktop_->AdvanceTime(std::chrono::milliseconds(20));
      desktop_->Pump();
    }
  }
  bool Collapsed(TForm1* f) {
    for (int i = 0; i < ButtonCount; ++i)
      if (Button(f, i)->Visible()) return false;
    return f->ImageLayerControl1->Effect()->Image() == 1 && !f->ImageLayerControl2->Visible() &&
           !f->TextLayerControl1->Visible();
  }

  // "Option..." on the strip; the dialog waits while `acts` run one after the other.
  void Option(std::vector<std::function<void(TForm2&)>> acts) {
    auto next = std::make_shared<std::size_t>(0);
    desktop_->SetLoopDriver([this, acts, next](int) {
      TForm2* editor = Editor();
      if (!editor || *next >= acts.size()) return false;
      acts[(*next)++](*editor);
      return true;
    });
    menus_.menus().Choose("Option...");
    Click(OnStrip(0), MouseButton::Right);
    desktop_->SetLoopDriver(nullptr);
  }
  TForm2* Editor() {
    TForm1* f = dynamic_cast<TForm1*>(app_->MainForm());
    for (int i = f->ComponentCount() - 1; i >= 0; --i)
      if (auto* e = dynamic_cast<TForm2*>(f->Components(i))) return e;
    return nullptr;
  }

  // Picture file of button i for reload n: a size of its own, or broken, or missing.
  void WritePictures(int n) {
    for (int i = 0; i < ButtonCount; ++i) {
      const std::string path = dir_.file("picture/b" + std::to_string(i) + ".png");
      if (Broken(i)) {
        if (n == 0) WritePicture(path, ExpectedWidth(n, i), 40);
        continue;
      }
      const int kind = (n + i) % 7;
      if (kind == 5) {
        dir_.Write("picture/b" + std::to_string(i) + ".png", kBrokenPictures[static_cast<size_t>((n / 7 + i) % 4)]);
      } else if (kind == 6) {
        ::unlink(path.c_str());
      } else {
        WritePicture(path, ExpectedWidth(n, i), 10 + i);
      }
    }
  }
  static bool Broken(int i) { return i == 1 || i == 4; }
  static int ExpectedWidth(int n, int i) {
    if (Broken(i)) return 40 + 2 * i;
    const int kind = (n + i) % 7;
    return kind >= 5 ? 0 : 8 + (n * 13 + i * 5) % 90;
  }
};

TEST_F(DesktopSoak, HoversClicksEditorAndReloadsLeaveNothingBehind) {
  const Counts counts = CountsFromEnvironment();
  const unsigned seed = SeedFromEnvironment();
  std::mt19937 rng(seed);
  std::printf("soak: seed %u, %d hovers, %d clicks, %d editor openings, %d reloads\n", seed, counts.hovers,
              counts.clicks, counts.openings, counts.reloads);

  ::mkdir(dir_.file("picture").c_str(), 0755);
  const std::string command = dir_.file("launch.sh");
  dir_.Write("launch.sh", "#!/bin/sh\n");
  ::chmod(command.c_str(), 0755);
  // Buttons 1 and 4 zoom to sizes no picture can take: every frame of their zoom fails, each
  // with a message of its own, which goes to the error log.
  std::string config;
  for (int i = 0; i < ButtonCount; ++i)
    config += "[button" + std::to_string(i) + "]\nPicture=b" + std::to_string(i) + ".png\nCommand=" + command +
              "\nHint=" + (i == 5 ? "" : "Hint " + std::to_string(i)) + "\nEffect_count_step=" +
              std::to_string(4 + 4 * i) + "\n" + (Broken(i) ? "Raised_state=1e3" + std::to_string(i) + "\n" : "");
  dir_.Write("config.ini", config);
  WritePictures(0);
  const auto started = Clock::now();
  TForm1* f = Start();
  desktop_->SetFrameHistory(false);
  app_->Run();
  const auto ms = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count(); };

  // Hover and leave: the mouse comes over the strip, goes to a button and stays for a random
  // time (often less than the zoom takes), then leaves. A sample of cycles waits for the end
  // of the zoom and of the collapse and looks at both.
  std::uniform_int_distribution<int> pick(0, ButtonCount - 1);
  // The log takes a message unless it repeats the one before, so each change between the
  // two failing buttons may add a line, and nothing else may.
  std::uniform_int_distribution<int> dwell(0, 12);
  int lastBroken = -1;
  std::size_t allowedLines = 0;
  const auto hovered = [&](int b) {
    if (!Broken(b) || b == lastBroken) return;
    lastBroken = b;
    ++allowedLines;
  };
  for (int n = 0; n < counts.hovers; ++n) {
    const int b = pick(rng);
    hovered(b);
    const bool sample = n % 100 == 0;
    Move(OnStrip(b));
    Move(OnButton(b));
    ASSERT_EQ(f->LayerForm1->CurrentControl(), Button(f, b)) << "hover " << n;
    Wait(sample ? 1500 : 20 * dwell(rng));
    if (sample) {
      for (int i = 0; i < ButtonCount; ++i) {
        const bool elevated = i == b || i == b - 1 || i == b + 1;
        const TButtonSettings& s = f->FButtons[static_cast<size_t>(i)];
        ASSERT_EQ(Button(f, i)->Effect()->StretchNormal(), elevated ? s.Elevated_state : s.Normal_state)
            << "hover " << n << ", button " << i;
      }
      if (!Broken(b)) {
        ASSERT_EQ(f->ImageLayerControl2->Visible(), b != 5) << "the hint bubble after the zoom, hover " << n;
      }
    }
    Move(Away());
    Wait(sample ? 1000 : 100);
    if (sample) {
      ASSERT_TRUE(Collapsed(f)) << "hover " << n;
    }
  }
  std::printf("soak: hovers done after %lld ms\n", static_cast<long long>(ms()));

  // Left and middle clicks on random buttons: each starts the command once.
  for (int n = 0; n < counts.clicks; ++n) {
    const int b = pick(rng);
    hovered(b);
    Move(OnStrip(b));
    Move(OnButton(b));
    Wait(20 * dwell(rng));
    const std::size_t before = desktop_->Spawns().size();
    Click(OnButton(b), n % 2 ? MouseButton::Middle : MouseButton::Left);
    ASSERT_EQ(desktop_->Spawns().size(), before + 1) << "click " << n;
    ASSERT_EQ(desktop_->Spawns().back().Program, command);
    Move(Away());
    Wait(100);
  }
  std::printf("soak: clicks done after %lld ms\n", static_cast<long long>(ms()));

  // The editor: a hint retyped each time, kept by "Ok", dropped by "Cancel".
  for (int n = 0; n < counts.openings; ++n) {
    const int b = n % ButtonCount;
    const bool ok = n % 2 == 0;
    const std::string before = f->FButtons[static_cast<size_t>(b)].Hint.str();
    const std::string typed = "soak " + std::to_string(n);
    bool shown = false;
    Option({[&](TForm2& d) {
              shown = true;
              ASSERT_TRUE(desktop_->controls().Select(d.ListBox1->Handle(), b));
            },
            [&](TForm2& d) {
              desktop_->controls().ClearText(d.edt2->Handle());
              ASSERT_TRUE(desktop_->controls().Type(d.edt2->Handle(), typed));
            },
            [&](TForm2& d) { ASSERT_TRUE(desktop_->controls().Click((ok ? d.BitBtn1 : d.BitBtn2)->Handle())); }});
    ASSERT_TRUE(shown) << "opening " << n;
    ASSERT_EQ(Editor(), nullptr) << "the dialog stayed after opening " << n;
    ASSERT_EQ(f->FButtons[static_cast<size_t>(b)].Hint.str(), ok ? typed : before) << "opening " << n;
    ASSERT_EQ(Button(f, b)->Hint(), ok ? typed : before) << "opening " << n;
  }
  std::printf("soak: editor openings done after %lld ms\n", static_cast<long long>(ms()));

  // Reloads while the files change under the dock.
  for (int n = 1; n <= counts.reloads; ++n) {
    WritePictures(n);
    f->LoadPictures();
    desktop_->Pump();
    ASSERT_EQ(f->Bitmaps32List2->Images()->Count(), ButtonCount);
    for (int i = 0; i < ButtonCount; ++i)
      ASSERT_EQ(f->Bitmaps32List2->GetBitmap(i)->Width(), ExpectedWidth(n, i)) << "reload " << n << ", button " << i;
  }
  std::printf("soak: reloads done after %lld ms\n", static_cast<long long>(ms()));

  EXPECT_TRUE(desktop_->ErrorReports().empty()) << desktop_->ErrorReports().front().Text;
  End();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(stderr_, "");

  const std::vector<std::string>& lines = imaging::CustomLog().Lines();
  std::set<std::string> distinct;
  for (const std::string& line : lines) distinct.insert(line.substr(line.find('\t') + 1));
  std::printf("soak: %zu error log lines (%zu allowed), %zu distinct messages, %lld ms in all\n", lines.size(),
              allowedLines, distinct.size(), static_cast<long long>(ms()));
  for (const std::string& m : distinct) std::printf("soak: logged: %s\n", m.c_str());
  EXPECT_LE(lines.size(), allowedLines);
  // One message per failing button (their pictures differ in size), whatever it was doing.
  EXPECT_EQ(distinct.size(), 2u);
}

}  // namespace
}  // namespace app
