// What other programs ask of the launcher through the desktop: starts by button, the panel
// opened for a while, and the marks of the applications' launcher entries on the buttons'
// pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>

#include "app/outside_requests.h"
#include "app/running_indicators.h"
#include "imaging/bitmaps32_list.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/windows/dock_requests.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::DockRequest;

std::string Section(int i, const std::string& keys) { return "[button" + std::to_string(i) + "]\n" + keys; }

class OutsideRequestsTest : public LauncherFixture {
 protected:
  // Button 1 starts the script "mail" and shows a 100 x 100 green picture.
  TForm1* StartWithMail(const std::string& dock = "") {
    script_ = dir_.file("mail");
    dir_.Write("mail", "#!/bin/sh\n");
    ::chmod(script_.c_str(), 0755);
    ::mkdir(dir_.file("picture").c_str(), 0755);
    WritePicture(dir_.file("picture/green.png"), 100, 100);
    dir_.Write("config.ini", Section(1, "Command=" + script_ + "\nPicture=green.png\n") + dock);
    return StartAndShow();
  }
  void Send(DockRequest r) {
    platform::QueueDockRequest(std::move(r));
    desktop_->Pump();
  }
  void SendButton(DockRequest::Kind kind, int button) {
    DockRequest r;
    r.What = kind;
    r.Button = button;
    Send(r);
  }
  void SendEntry(const platform::LauncherEntryUpdate& u) {
    DockRequest r;
    r.What = DockRequest::Kind::EntryUpdate;
    r.Entry = u;
    Send(r);
  }
  void SendGone(const std::string& sender) {
    DockRequest r;
    r.What = DockRequest::Kind::SenderGone;
    r.Entry.Sender = sender;
    Send(r);
  }
  static std::vector<std::uint8_t> Pixels(const imaging::TBitmap32& b) {
    const std::uint8_t* p = b.Image().Bits();
    return {p, p + static_cast<std::size_t>(b.Image().Stride()) * b.Height()};
  }
  std::vector<std::uint8_t> Picture(TForm1* f, int i) { return Pixels(*f->Bitmaps32List2->GetBitmap(i)); }
  // B, G, R, A at a device pixel of button i's picture.
  std::array<int, 4> At(TForm1* f, int i, int x, int y) {
    const imaging::TBitmap32& b = *f->Bitmaps32List2->GetBitmap(i);
    const std::uint8_t* p = b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
  // The window's last presented frame.
  std::vector<std::uint8_t> Frame(TForm1* f) {
    desktop_->Pump();
    const auto* w = desktop_->Window(f->Handle());
    return w && w->Frame ? w->Frame->Pixels : std::vector<std::uint8_t>{};
  }
  bool Open(TForm1* f) {
    if (f->ImageLayerControl1->Effect()->Image() != 0) return false;
    for (const TButtonSettings& b : f->FButtons)
      if (!b.Control->Visible()) return false;
    return true;
  }
  std::string script_;
};

TEST_F(OutsideRequestsTest, ButtonRequestsStartTheButtonsCommandAndOthersNothing) {
  StartWithMail();
  const struct {
    DockRequest::Kind Kind;
    int Button;
    bool Starts;
  } cases[] = {
      {DockRequest::Kind::Activate, 1, true}, {DockRequest::Kind::Launch, 1, true},
      {DockRequest::Kind::Activate, 0, false},  // no command
      {DockRequest::Kind::Activate, 6, false},  {DockRequest::Kind::Launch, -1, false},
  };
  for (const auto& c : cases) {
    const std::size_t before = desktop_->Spawns().size();
    SendButton(c.Kind, c.Button);
    ASSERT_EQ(desktop_->Spawns().size(), before + (c.Starts ? 1 : 0)) << "button " << c.Button;
    if (c.Starts) {
      EXPECT_EQ(desktop_->Spawns().back().Program, script_);
    }
  }
  // Requests that come together are served in order, each once.
  platform::QueueDockRequest(DockRequest{DockRequest::Kind::Activate, 1, 0, {}});
  platform::QueueDockRequest(DockRequest{DockRequest::Kind::Launch, 1, 0, {}});
  desktop_->Pump();
  EXPECT_EQ(desktop_->Spawns().size(), 4u);
  EXPECT_TRUE(desktop_->ErrorReports().empty());
  End();
}

TEST_F(OutsideRequestsTest, TheDockIsOfferedForItsFolderWithTheKeysAsSet) {
  const struct {
    const char* Dock;
    bool Keys;
  } cases[] = {{"", true}, {"[dock]\nKeys=1\n", true}, {"[dock]\nKeys=0\n", false}};
  for (const auto& c : cases) {
    StartWithMail(c.Dock);
    ASSERT_TRUE(desktop_->Offered().has_value()) << c.Dock;
    EXPECT_EQ(desktop_->Offered()->SettingsFolder, dir_.path()) << c.Dock;
    EXPECT_EQ(desktop_->Offered()->Keys, c.Keys) << c.Dock;
    End();
  }
}

TEST_F(OutsideRequestsTest, ShowOpensThePanelUntilTheTimeOutOrTheMousesVisit) {
  TForm1* f = StartWithMail();
  ASSERT_FALSE(Open(f));
  // The panel's fade moves the clock as its frames are paced: the time-out counts from the
  // request's service, no earlier than here.
  const auto asked = desktop_->Now();
  Send(DockRequest{DockRequest::Kind::Show, 0, 0, {}});
  EXPECT_TRUE(Open(f));
  desktop_->AdvanceTime(asked + std::chrono::milliseconds(TOutsideRequests::kShowMs - 100) - desktop_->Now());
  desktop_->Pump();
  EXPECT_TRUE(Open(f)) << "closed before the time-out";
  desktop_->AdvanceTime(std::chrono::milliseconds(500));
  desktop_->Pump();
  EXPECT_FALSE(Open(f)) << "the panel stayed open past the time-out";
  EXPECT_FALSE(f->FRequests->Showing());

  // The mouse comes while it is open: the time-out no longer closes it, the mouse's leaving does.
  Send(DockRequest{DockRequest::Kind::Show, 0, 0, {}});
  EXPECT_TRUE(f->FRequests->Showing());
  Move(OnPanel());
  EXPECT_FALSE(f->FRequests->Showing()) << "the time-out still waits with the mouse on the dock";
  desktop_->AdvanceTime(std::chrono::milliseconds(TOutsideRequests::kShowMs + 500));
  desktop_->Pump();
  EXPECT_TRUE(Open(f)) << "the time-out closed the panel under the mouse";
  Move({1000, 500});
  desktop_->AdvanceTime(std::chrono::milliseconds(200));
  desktop_->Pump();
  EXPECT_FALSE(Open(f));
  End();
}

TEST_F(OutsideRequestsTest, EntryMarksAreDrawnOnTheirButtonAndGoWithTheirSender) {
  TForm1* f = StartWithMail();
  // The panel open, its buttons shown: what the screen shows follows the pictures.
  Move(OnPanel());
  const std::vector<std::uint8_t> plain = Picture(f, 1), plainFrame = Frame(f);
  const std::vector<std::uint8_t> other = Picture(f, 0);
  ASSERT_EQ(f->Bitmaps32List2->GetBitmap(1)->Width(), 100);

  platform::LauncherEntryUpdate u;
  u.Sender = ":1.7";
  u.Application = "application://mail.desktop";
  u.Count = 3;
  u.CountVisible = true;
  u.Progress = 0.4;
  u.ProgressVisible = true;
  SendEntry(u);
  EXPECT_EQ(f->FRequests->Marks(1), (TEntryMarks{"3", 0.4, false}));
  EXPECT_EQ(Picture(f, 0), other);
  // The badge's red at the top right, the bar's track at the bottom left, its fill inside;
  // the picture's middle stays green.
  const auto badge = At(f, 1, 95, 17), fill = At(f, 1, 20, 86), track = At(f, 1, 80, 86), middle = At(f, 1, 50, 50);
  EXPECT_GT(badge[2], 180) << "no badge: " << badge[0] << "," << badge[1] << "," << badge[2];
  EXPECT_LT(badge[1], 120);
  EXPECT_GT(fill[0], 200) << "no progress fill at 20: " << fill[0] << "," << fill[1] << "," << fill[2];
  // At 80 only the dark track covers the green.
  EXPECT_LT(track[0], 100) << "the fill reaches 80 at 0.4: " << track[0] << "," << track[1] << "," << track[2];
  EXPECT_LT(track[1], 120) << "no track at 80";
  EXPECT_EQ(middle, (std::array<int, 4>{0, 200, 0, 255}));
  const std::vector<std::uint8_t> marked = Picture(f, 1), markedFrame = Frame(f);
  EXPECT_NE(markedFrame, plainFrame) << "the marks did not reach the screen";

  // The same values again draw nothing new; hidden values leave the plain picture.
  SendEntry(u);
  EXPECT_EQ(Picture(f, 1), marked);
  platform::LauncherEntryUpdate hide;
  hide.Sender = u.Sender;
  hide.Application = u.Application;
  hide.CountVisible = false;
  SendEntry(hide);
  EXPECT_NE(Picture(f, 1), marked);
  EXPECT_NE(Picture(f, 1), plain);
  hide.ProgressVisible = false;
  SendEntry(hide);
  EXPECT_EQ(Picture(f, 1), plain);
  EXPECT_EQ(Frame(f), plainFrame) << "the marks stayed on the screen";

  // A request for attention pulses the button's mark and draws nothing on its picture; it
  // ends when the sender takes it back, or leaves.
  platform::LauncherEntryUpdate urgent;
  urgent.Sender = u.Sender;
  urgent.Application = u.Application;
  urgent.Urgent = true;
  SendEntry(urgent);
  EXPECT_TRUE(f->FRequests->Marks(1).Urgent);
  EXPECT_FALSE(f->FRequests->Marks(0).Urgent);
  ASSERT_NE(f->FIndicators, nullptr);
  EXPECT_TRUE(f->FIndicators->Pulsing(1));
  EXPECT_FALSE(f->FIndicators->Pulsing(0));
  EXPECT_EQ(Picture(f, 1), plain);
  urgent.Urgent = false;
  SendEntry(urgent);
  EXPECT_FALSE(f->FRequests->Marks(1).Urgent);
  EXPECT_FALSE(f->FIndicators->Pulsing(1));
  urgent.Urgent = true;
  SendEntry(urgent);
  SendGone(u.Sender);
  EXPECT_FALSE(f->FIndicators->Pulsing(1)) << "the mark pulses for a sender that left";

  // Shown again, then the sender leaves: another sender's leaving changes nothing.
  SendEntry(u);
  EXPECT_EQ(Picture(f, 1), marked);
  SendGone(":1.8");
  EXPECT_EQ(Picture(f, 1), marked);
  SendGone(u.Sender);
  EXPECT_EQ(Picture(f, 1), plain);
  EXPECT_EQ(Frame(f), plainFrame);
  EXPECT_EQ(f->FRequests->Marks(1), TEntryMarks{});

  // Marks survive the pictures being loaded again (a change of commands or of scale), and
  // follow the command: a button whose command is no longer the entry loses them.
  SendEntry(u);
  f->LoadPictures();
  EXPECT_EQ(Picture(f, 1), marked);
  f->FButtons[1].Command = std::string("/bin/true");
  f->ApplyConfig();
  EXPECT_EQ(Picture(f, 1), plain);
  EXPECT_TRUE(desktop_->ErrorReports().empty());
  End();
}

}  // namespace
}  // namespace app
