// A dialog of standard controls on the real desktop: real X input (xdotool) typed into an
// edit box, clicked on a list item, a combo box and buttons reaches the program as messages
// served from our queue; the dialog runs modally with the launcher-like window taking no
// clicks; resizing it by the program places its controls by their anchors. With
// DOCK_DISPLAY_SHOTS set to a folder, the screenshots are kept there.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/components/form_resource.h"
#include "platform/components/standard_controls.h"
#include "platform/windows/timers.h"
#include "tests/display/display_support.h"
#include "tests/support/dialog_form.h"

namespace {

using namespace platform;
using dialog_test::TDialogForm;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::RunTool;

// The test dialog in a layout of its own (481 x 330, four list items): the places and rows
// the cases below click and measure.
const char* kProbeText = R"(object ProbeDialog: TDialogForm
  ClientWidth = 481
  ClientHeight = 330
  Caption = 'Viewer'
  Position = poScreenCenter
  object Panel1: TPanel
    Width = 481
    Height = 49
    Align = alTop
    BevelOuter = bvNone
    Color = clGray
    TabOrder = 0
    object Label10: TLabel
      Left = 16
      Top = 12
      Caption = 'Bitmap Collection'
      Font.Color = clWhite
      Font.Height = -16
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      Transparent = True
    end
  end
  object ScrollBox1: TScrollBox
    Left = 9
    Top = 57
    Width = 296
    Height = 180
    Anchors = [akLeft, akTop, akRight, akBottom]
    Color = clSilver
    TabOrder = 1
    object Image1: TImage
      AutoSize = True
    end
  end
  object ListBox1: TListBox
    Left = 312
    Top = 56
    Width = 161
    Height = 181
    Anchors = [akTop, akRight, akBottom]
    ItemHeight = 13
    Items.Strings = (
      'StretchButtonLayerControl1'
      'StretchButtonLayerControl2'
      'StretchButtonLayerControl3'
      'StretchButtonLayerControl4')
    TabOrder = 2
    OnClick = ListBox1Click
  end
  object lbl3: TLabel
    Left = 8
    Top = 248
    Caption = 'Raised state'
  end
  object Edit1: TEdit
    Left = 8
    Top = 264
    Width = 65
    Height = 21
    TabOrder = 3
    Text = 'edt1'
    OnChange = Edit1Change
  end
  object ComboBox1: TComboBox
    Left = 104
    Top = 264
    Width = 201
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    Items.Strings = (
      'isInterpolationModeBilinear'
      'isInterpolationModeBicubic'
      'isInterpolationModeHighQualityBicubic')
    ItemIndex = 2
    TabOrder = 4
    OnChange = ComboBox1Change
  end
  object SpeedButton3: TSpeedButton
    Left = 316
    Top = 246
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Action = Action3
    Flat = True
    Transparent = False
  end
  object Bevel1: TBevel
    Left = 8
    Top = 292
    Width = 465
    Height = 3
    Anchors = [akLeft, akRight, akBottom]
    Shape = bsTopLine
  end
  object BitBtn1: TBitBtn
    Left = 320
    Top = 300
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'Ok'
    TabOrder = 5
    OnClick = OkClick
  end
  object BitBtn2: TBitBtn
    Left = 400
    Top = 300
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 6
  end
  object ActionList1: TActionList
    object Action3: TAction
      Caption = 'Load Bitmap...'
      OnExecute = Action3Execute
    end
  end
end
)";

class DialogDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardControls();
    RegisterClass(TDialogForm::StaticClass());
    // The launcher's stand-in: a frameless window on top at the left edge.
    WindowParams params;
    params.caption = "dock-dialog-probe-other";
    params.bounds = {0, 300, 100, 700};
    other_ = CreateWindowHandle(params, [this](TMessage& m) {
      if (IsMouseMessage(m.Msg) && m.Msg != WM_MOUSEMOVE) ++otherClicks_;
    });
    ShowWindow(other_, SW_SHOW);
    dialog_ = MakeComponent<TDialogForm>(nullptr);
    ReadComponentText(*dialog_, kProbeText);
    WatchDispatch();
    DrawChecker(120, 90);
  }
  void TearDown() override {
    dialog_.reset();
    DestroyWindow(other_);
    RunTool("xdotool mousemove 1800 1000");
    PumpFor(200);
  }

  // Serves each control's messages through a wrapper that keeps the events its handlers note
  // while the notification from our queue is served. The wrapper holds the dialog itself:
  // it still serves the messages of the dialog's destruction, after dialog_ let go of it.
  void WatchDispatch() {
    TDialogForm* d = dialog_.get();
    for (TWinControl* c : std::initializer_list<TWinControl*>{d->ListBox1, d->Edit1, d->ComboBox1, d->BitBtn1,
                                                              d->SpeedButton3}) {
      const TWndMethod inner = GetWindowProc(c->Handle());
      SetWindowProc(c->Handle(), [this, d, inner](TMessage& m) {
        const bool outermost = !dispatching_;
        const std::size_t before = d->events.size();
        dispatching_ = true;
        inner(m);
        if (!outermost) return;
        dispatching_ = false;
        fromQueue_.insert(fromQueue_.end(), d->events.begin() + static_cast<std::ptrdiff_t>(before), d->events.end());
      });
    }
  }

  // 13-pixel squares, silver and white, the top-left one silver.
  void DrawChecker(int w, int h) {
    TBitmap& b = *dialog_->Image1->Picture()->Bitmap();
    b.SetSize(w, h);
    for (int r = 0; r * 13 < h; ++r)
      for (int c = 0; c * 13 < w; ++c)
        b.FillRect({c * 13, r * 13, c * 13 + 13, r * 13 + 13}, (c + r) % 2 == 0 ? clSilver : clWhite);
  }

  // The screen point of a control's client point.
  std::string At(const TWinControl* c, int x, int y) const {
    int left = dialog_->Left() + c->Left() + x;
    int top = dialog_->Top() + c->Top() + y;
    for (TControlParent* p = c->Parent(); p && p != dialog_.get(); p = p->Container()) {
      const auto* holder = dynamic_cast<TWinControl*>(&p->ParentComponent());
      // A scroll box's content starts inside its border.
      const int border = (holder->Width() - holder->ClientWidth()) / 2;
      left += holder->Left() + border;
      top += holder->Top() + border;
    }
    return std::to_string(left) + " " + std::to_string(top);
  }
  bool Click(const TWinControl* c, int x, int y) {
    return RunTool("xdotool mousemove " + At(c, x, y) + " click 1");
  }
  bool Mapped() const {
    return RunTool("xdotool search --onlyvisible --name '^Viewer$' >/dev/null");
  }
  void Shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const char* folder = std::getenv("DOCK_DISPLAY_SHOTS");
    if (folder && *folder)
      RunTool(std::string("import -window root ") + folder + "/" +
              (display_support::CompositorExpected() ? "composited-" : "plain-") + name + ".png");
  }

  HWND other_ = 0;
  int otherClicks_ = 0;
  ComponentPtr<TDialogForm> dialog_;
  bool dispatching_ = false;
  std::vector<std::string> fromQueue_;  // the events noted while a notification was served
};

TEST_F(DialogDisplayTest, RealInputReachesTheControlsThroughTheQueue) {
  dialog_->Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(); }, 5000));
  PumpFor(300);
  // Centred on the 1920 x 1080 screen.
  EXPECT_EQ(dialog_->Left(), (1920 - 481) / 2);
  EXPECT_EQ(dialog_->Top(), (1080 - 330) / 2);
  // "Tahoma" is not on this desktop: its sans-serif face stands in at 16 pixels, so the
  // auto-sized label is one line of about 16 pixels plus the face's leading.
  const auto* label10 = dynamic_cast<TLabel*>(dialog_->FindComponent("Label10"));
  ASSERT_NE(label10, nullptr);
  EXPECT_GE(label10->Height(), 16);
  EXPECT_LE(label10->Height(), 22);
  EXPECT_GT(label10->Width(), 17 * 7) << "17 characters of a 16-pixel face";
  Shot("dialog-shown");
  const display_support::Screenshot shown = display_support::TakeScreenshot();
  // The header is grey, the checker's top-left square silver, its neighbour white.
  const auto at = [&](const TWinControl* c, int x, int y) {
    std::string s = At(c, x, y);
    const int space = static_cast<int>(s.find(' '));
    return shown.At(std::stoi(s.substr(0, space)), std::stoi(s.substr(space + 1)));
  };
  const display_support::Rgb header = at(dialog_->ListBox1, 0, -20);
  EXPECT_EQ(header.R, 128);
  EXPECT_EQ(header.B, 128);
  const display_support::Rgb silver = at(dialog_->Image1, 5, 5);
  const display_support::Rgb white = at(dialog_->Image1, 18, 5);
  EXPECT_EQ(silver.R, 192);
  EXPECT_EQ(white.G, 255);
  EXPECT_EQ(at(dialog_->ScrollBox1, 200, 150).R, 192) << "the scroll box is silver beyond the picture";

  // Typing: select the edit box's text and type over it.
  ASSERT_TRUE(Click(dialog_->Edit1, 20, 10));
  ASSERT_TRUE(RunTool("xdotool key ctrl+a type 1.5"));
  EXPECT_TRUE(PumpUntil([&] { return dialog_->Edit1->Text() == "1.5"; }, 5000)) << dialog_->Edit1->Text();
  // A list item: the third row.
  ASSERT_TRUE(Click(dialog_->ListBox1, 40, 2 + 13 * 2 + 6));
  EXPECT_TRUE(PumpUntil([&] { return dialog_->ListBox1->ItemIndex() == 2; }, 5000));
  // The keyboard moves the selection too.
  ASSERT_TRUE(RunTool("xdotool key Down"));
  EXPECT_TRUE(PumpUntil([&] { return dialog_->ListBox1->ItemIndex() == 3; }, 5000));
  // The combo box, by the keyboard (a click would open its list): Tab goes from the edit
  // box to it, Up chooses the item above.
  ASSERT_TRUE(Click(dialog_->Edit1, 20, 10));
  ASSERT_TRUE(RunTool("xdotool key Tab Up"));
  EXPECT_TRUE(PumpUntil([&] { return dialog_->ComboBox1->ItemIndex() == 1; }, 5000));
  // The speed button runs its action.
  ASSERT_TRUE(Click(dialog_->SpeedButton3, 40, 12));
  EXPECT_TRUE(PumpUntil([&] { return !dialog_->events.empty() && dialog_->events.back() == "Action3Execute"; }, 5000));
  Shot("dialog-after-input");

  // Every event came from the dispatch of its control's notification. Keystrokes that
  // arrived together are served as one change: the box's text when the first is served.
  std::vector<std::string> events = dialog_->events;
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().rfind("Edit1Change 1", 0), 0u) << events.front();
  while (events.size() > 1 && events[1].rfind("Edit1Change", 0) == 0) events.erase(events.begin());
  EXPECT_EQ(events, (std::vector<std::string>{"Edit1Change 1.5", "ListBox1Click 2", "ListBox1Click 3",
                                              "ComboBox1Change 1", "Action3Execute"}));
  EXPECT_EQ(fromQueue_, dialog_->events) << "every event came from the dispatch of a notification";
}

TEST_F(DialogDisplayTest, ShownModallyTheOtherWindowTakesNoClicksAndOkEndsTheLoop) {
  int step = 0;
  WindowParams params;
  params.kind = WindowParams::Kind::Utility;
  const HWND driver = CreateWindowHandle(params, [](TMessage&) {});
  // Acts as the user from a timer while the modal loop runs.
  SetTimer(driver, 1, 100, [&](HWND, UINT, std::uintptr_t, std::uint32_t) {
    if (step == 0 && Mapped()) {
      ++step;
      RunTool("xdotool mousemove 50 500 click 1");
    } else if (step >= 1 && step < 5) {
      ++step;  // a few ticks for the click to arrive, if it were to
    } else if (step == 5) {
      ++step;
      Shot("dialog-modal");
      Click(dialog_->BitBtn1, 30, 12);
    } else if (step > 200) {
      dialog_->SetModalResult(mrCancel);  // never hang the run
    } else if (step >= 6) {
      ++step;
    }
  });
  const int result = dialog_->ShowModal();
  KillTimer(driver, 1);
  DestroyWindow(driver);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(otherClicks_, 0) << "the other window was disabled";
  EXPECT_EQ(dialog_->events, std::vector<std::string>{"OkClick"});
  EXPECT_EQ(fromQueue_, dialog_->events) << "the click came from the dispatch of its notification";
  // Enabled again: a click arrives.
  RunTool("xdotool mousemove 50 500 click 1");
  EXPECT_TRUE(PumpUntil([&] { return otherClicks_ > 0; }, 3000));
}

TEST_F(DialogDisplayTest, ResizedByTheProgramItsControlsFollowTheirAnchors) {
  dialog_->Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(); }, 5000));
  const TRect oldCancel = dialog_->BitBtn2->BoundsRect();
  dialog_->SetBounds(dialog_->Left(), dialog_->Top(), 581, 400);
  EXPECT_EQ(dialog_->ListBox1->BoundsRect(), (TRect{412, 56, 573, 307}));
  EXPECT_EQ(dialog_->BitBtn2->BoundsRect(), (TRect{500, 370, 575, 395}));
  PumpFor(300);
  Shot("dialog-resized");
  // On the screen the Cancel button (its dark caption) is at its new place; where it was
  // (below the list box) is the plain face of the dialog.
  const display_support::Screenshot shot = display_support::TakeScreenshot();
  const auto darkIn = [&](const TRect& r) {
    int dark = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const display_support::Rgb c = shot.At(dialog_->Left() + x, dialog_->Top() + y);
        if (c.R + c.G + c.B < 300) ++dark;
      }
    return dark;
  };
  EXPECT_GT(darkIn(dialog_->BitBtn2->BoundsRect()), 10);
  EXPECT_EQ(darkIn({oldCancel.Left, 310, oldCancel.Right, oldCancel.Bottom}), 0);
}

TEST_F(DialogDisplayTest, AControlReachingInFromTheEndOfTheRangeShowsItsVisiblePart) {
  // Far wider than a widget may be: only its last 100 pixels lie in the dialog, at its left
  // edge. Another at the far end shows nowhere.
  auto* reaching = NewComponent<TPanel>(*dialog_);
  reaching->SetBevelOuter(bvNone);
  reaching->SetColor(clRed);
  reaching->SetBounds(INT_MIN + 100, 260, INT_MAX, 40);
  auto* beyond = NewComponent<TPanel>(*dialog_);
  beyond->SetColor(clRed);
  beyond->SetBounds(INT_MAX, INT_MAX, 185, 41);
  dialog_->Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(); }, 5000));
  PumpFor(300);
  Shot("dialog-reaching-in");
  const display_support::Screenshot shot = display_support::TakeScreenshot();
  const auto red = [&](int x, int y) {
    const display_support::Rgb c = shot.At(dialog_->Left() + x, dialog_->Top() + y);
    return c.R > 200 && c.G < 60 && c.B < 60;
  };
  EXPECT_TRUE(red(0, 280));
  EXPECT_TRUE(red(98, 280));
  EXPECT_FALSE(red(101, 280));
}

// Whatever a dialog's controls leave in the desktop's caches must go with the dialog: a dock
// runs for weeks and its settings dialog is opened again and again.
TEST_F(DialogDisplayTest, DialogsOpenedAgainAndAgainLeaveNoMemoryBehind) {
  const auto openAndClose = [&] {
    auto dialog = MakeComponent<TDialogForm>(nullptr);
    ReadComponentText(*dialog, kProbeText);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return Mapped(); }, 5000));
    PumpFor(150);  // painted
    dialog.reset();
    PumpFor(50);
  };
  for (int i = 0; i < 3; ++i) openAndClose();
  const std::size_t before = mallinfo2().uordblks;
  constexpr int kOpenings = 20;
  for (int i = 0; i < kOpenings; ++i) openAndClose();
  const std::size_t after = mallinfo2().uordblks;
  const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
  // Some tens of kilobytes an opening when the style's pictures of closed dialogs were kept.
  EXPECT_LT(growth, 256 * 1024) << "the heap grew by " << growth << " bytes over " << kOpenings << " openings";
}

}  // namespace
