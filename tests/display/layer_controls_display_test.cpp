// The layer controls on a real X display: a panel image that cross-fades between two
// pictures, two zoom buttons of which the hovered one grows, a text control, and the popup
// menu a right click on a button opens at the cursor.
//
// Screenshots freeze the animation: the loop is not served while one is taken, so the screen
// keeps the last presented frame. With DOCK_DISPLAY_SHOTS set to a folder, every screenshot
// a check reads is also saved there as a PNG to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmaps32_list.h"
#include "imaging/raster.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/components/form.h"
#include "platform/components/popup_menu.h"
#include "platform/desktop/x11_shape.h"
#include "platform/windows/cursor.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"
#include "tests/display/display_support.h"

namespace {

using namespace platform;
using display_support::MappedWindowAt;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::Rgb;
using display_support::RunTool;
using display_support::Screenshot;

bool Xdotool(const std::string& args) { return RunTool("xdotool " + args); }

// A zoom button that notes the scale of every frame it is composed into.
class TFrameCountingButton : public layers::TStretchButtonLayerControl {
 public:
  using layers::TStretchButtonLayerControl::TStretchButtonLayerControl;
  std::vector<float> Painted;
  void Paint() override {
    Painted.push_back(Effect()->CurrentScale);
    layers::TStretchButtonLayerControl::Paint();
  }
};

// An image control that counts the steps of its fades.
class TStepCountingImage : public layers::TImageLayerControl {
 public:
  using layers::TImageLayerControl::TImageLayerControl;
  int Steps = 0;
  bool DoPaintEffect(layers::TEffectObject* e) override {
    ++Steps;
    return layers::TImageLayerControl::DoPaintEffect(e);
  }
};

constexpr int kPanelSteps = 129;    // efLine, EffectStep 2: phases 0, 2, ..., 254, then 255
constexpr int kZoomSteps = 20;      // EffectCountStep
constexpr float kNormal = 0.5f;     // 128 -> 64 pixels
constexpr float kOver = 0.9f;       // 128 -> 115.2, drawn 115
constexpr int kButtonPicture = 128;
// Platform colours: red in the lowest byte.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// A host at (300, 200), 353 x 652, with (bottom to top) a 100 x 600 panel at (0, 0), two
// 125 x 125 zoom buttons at (120, 19) and (120, 218), a text at (120, 400, 220 x 40), a layer
// form stored after them, and a popup menu on both buttons.
class LayerControlsDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
    RegisterMenuClasses();
    host_ = MakeComponent<TForm>(nullptr);
    host_->SetBounds(300, 200, 353, 652);

    // Panel pictures: 0 is red on the left half, 1 green on the right half, so that the two
    // can be told apart on the screen at any moment of a cross-fade.
    panelPictures_ = NewComponent<imaging::TBitmaps32List>(*host_);
    AddPicture(panelPictures_, 100, 600, {0, 0, 50, 600}, kRed);
    AddPicture(panelPictures_, 100, 600, {50, 0, 100, 600}, kGreen);
    buttonPictures_ = NewComponent<imaging::TBitmaps32List>(*host_);
    AddPicture(buttonPictures_, kButtonPicture, kButtonPicture, {0, 0, kButtonPicture, kButtonPicture}, kBlue);

    form_ = NewComponent<layers::TLayerForm>(*host_);
    menu_ = NewComponent<TPopupMenu>(*host_);
    for (const char* caption : {"Option...", "-", "Close"}) {
      auto* item = NewComponent<TMenuItem>(*host_);
      item->SetCaption(caption);
      item->OnClick = TNotifyEvent([this, caption](TObject*) { chosen_.push_back(caption); });
      menu_->Items()->Add(item);
    }

    panel_ = NewComponent<TStepCountingImage>(*host_);
    panel_->SetBounds(0, 0, 100, 600);
    panel_->SetImages(panelPictures_);
    panel_->Effect()->SetEffectStyle(layers::efLine);
    panel_->Effect()->SetEffectStep(2);
    panel_->Effect()->SetImage(0);
    panel_->SetLayerForm(form_);

    for (int i = 0; i < 2; ++i) {
      auto* b = NewComponent<TFrameCountingButton>(*host_);
      b->SetBounds(120, 19 + 199 * i, 125, 125);
      b->SetImages(buttonPictures_);
      b->SetImageState(layers::isLeftTop);
      b->Effect()->SetImage(0);
      b->Effect()->SetEffectCountStep(kZoomSteps);
      b->Effect()->SetStretchNormal(kNormal);
      b->Effect()->SetStretchOver(kOver);
      b->Effect()->SetStretchDown(kOver);
      b->SetPopupMenu(menu_);
      // As the launcher does: a right-button release opens the menu at the cursor.
      b->OnMouseUp = TMouseEvent([b](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight) b->ShowPopupMenu();
      });
      b->SetLayerForm(form_);
      buttons_[i] = b;
    }

    text_ = NewComponent<layers::TTextLayerControl>(*host_);
    text_->SetBounds(120, 400, 220, 40);
    text_->SetCaption("Dock text");
    text_->Font()->SetName("DejaVu Sans");
    text_->Font()->SetHeight(-24);
    text_->Font()->SetStyle(FontStyleBit(fsBold));
    text_->Font()->SetColor(clWhite);
    text_->SetAlignment(imaging::taCenter);
    text_->SetTextRendering(imaging::trHintAntiAlias);
    text_->SetLayerForm(form_);

    // Loaded in stored order, the layer form last: each control's first change is one step
    // (the panel shows picture 0, the buttons their normal size).
    for (layers::TCustomLayerControl* c : std::initializer_list<layers::TCustomLayerControl*>{
             panel_, buttons_[0], buttons_[1], text_})
      c->Loaded();
    form_->Loaded();
    host_->Show();
    ASSERT_TRUE(Xdotool("mousemove 1800 1000"));
    // The first frame is on the screen (generous: on a loaded machine the first screenshots
    // alone can take seconds).
    ASSERT_TRUE(PumpUntil([&] { return ButtonSize(Shot(""), 0).X == 64; }, 20000)) << "the dock never showed";
  }

  void TearDown() override {
    host_.reset();
    Xdotool("mousemove 1800 1000");
    PumpFor(200);
  }

  // A w x h picture, transparent but for `part` in one opaque colour.
  static void AddPicture(imaging::TBitmaps32List* list, int w, int h, TRect part, TColor colour) {
    imaging::TBitmap32* b = list->Images()->Add()->Bitmap32();
    b->SetSize(w, h);
    imaging::TBitmap32 pixel;
    pixel.SetSize(1, 1);
    imaging::FillColorA32(pixel, colour, 255);
    imaging::DrawAlphaBlend32(pixel, *b, {0, 0, 1, 1}, part);
    b->Changed();
  }

  // A screenshot once the compositor had a moment for the last frame; saved as `name` when
  // asked to (and a name is given).
  Screenshot Shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Screenshot shot = display_support::TakeScreenshot();
    const char* folder = std::getenv("DOCK_DISPLAY_SHOTS");
    if (folder && *folder && !name.empty())
      RunTool(std::string("import -window root ") + folder + "/" +
              (display_support::CompositorExpected() ? "composited-" : "plain-") + name + ".png");
    return shot;
  }

  TPoint Screen(int x, int y) const { return {host_->Left() + x, host_->Top() + y}; }
  std::string At(int x, int y) const {
    const TPoint p = Screen(x, y);
    return std::to_string(p.X) + " " + std::to_string(p.Y);
  }

  // The blue square of button i as the screen shows it: its width along a row and its
  // height along a column near its top-left corner.
  TPoint ButtonSize(const Screenshot& shot, int i) const {
    const auto blue = [&](int x, int y) {
      const TPoint p = Screen(x, y);
      const Rgb c = shot.At(p.X, p.Y);
      return c.B > 150 && c.R < 110 && c.G < 110;
    };
    const int left = buttons_[i]->Left(), top = buttons_[i]->Top();
    TPoint size;
    while (size.X < 200 && blue(left + size.X, top + 5)) ++size.X;
    while (size.Y < 200 && blue(left + 5, top + size.Y)) ++size.Y;
    return size;
  }

  // How opaque a colour channel shows over the background: 0 the background, 255 the colour.
  static int Coverage(int channel, int background) {
    if (background >= 255) return 0;
    return (channel - background) * 255 / (255 - background);
  }

  ComponentPtr<TForm> host_;
  imaging::TBitmaps32List* panelPictures_ = nullptr;
  imaging::TBitmaps32List* buttonPictures_ = nullptr;
  layers::TLayerForm* form_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  TStepCountingImage* panel_ = nullptr;
  TFrameCountingButton* buttons_[2] = {};
  layers::TTextLayerControl* text_ = nullptr;
  std::vector<std::string> chosen_;
};

TEST_F(LayerControlsDisplayTest, HoveringAButtonGrowsItOverItsStepsInPresentedFrames) {
  TFrameCountingButton* b = buttons_[0];
  const TPoint start = ButtonSize(Shot("zoom-start"), 0);
  EXPECT_EQ(start.X, 64);
  EXPECT_EQ(start.Y, 64);

  b->Painted.clear();
  ASSERT_TRUE(Xdotool("mousemove " + At(120 + 30, 19 + 30)));
  ASSERT_TRUE(PumpUntil([&] { return b->Painted.size() >= kZoomSteps / 2; }, 5000)) << "no frames";
  ASSERT_LT(b->Effect()->CurrentScale, kOver) << "the run was over before the middle";
  const TPoint middle = ButtonSize(Shot("zoom-middle"), 0);

  ASSERT_TRUE(PumpUntil([&] { return b->Effect()->CurrentScale == kOver && !form_->EffectList()->HasEffect(b); },
                        5000));
  PumpFor(100);
  const Screenshot endShot = Shot("zoom-end");
  const TPoint end = ButtonSize(endShot, 0);

  EXPECT_GT(middle.X, start.X);
  EXPECT_LT(middle.X, end.X);
  EXPECT_GT(middle.Y, start.Y);
  EXPECT_LT(middle.Y, end.Y);
  EXPECT_NEAR(end.X, kButtonPicture * kOver, 1.0);
  EXPECT_NEAR(end.Y, kButtonPicture * kOver, 1.0);
  EXPECT_EQ(form_->CurrentControl(), b);
  // The other button stays at its normal size.
  EXPECT_EQ(ButtonSize(endShot, 1).X, 64);

  // One composed frame per zoom step: the scales painted after the hover, each new one once.
  std::vector<float> distinct;
  for (float s : b->Painted)
    if (s > kNormal && (distinct.empty() || s != distinct.back())) distinct.push_back(s);
  std::printf("zoom run: %zu frames composed, %zu distinct scales\n", b->Painted.size(), distinct.size());
  EXPECT_GE(distinct.size(), static_cast<std::size_t>(kZoomSteps));
  EXPECT_LE(distinct.size(), static_cast<std::size_t>(kZoomSteps + 1));
  EXPECT_LE(b->Painted.size(), static_cast<std::size_t>(kZoomSteps + 8)) << "about one frame per step";
}

TEST_F(LayerControlsDisplayTest, ThePanelCrossFadesBetweenTwoPictures) {
  // Red half of picture 0 at (25, 500), green half of picture 1 at (75, 500).
  const TPoint red = Screen(25, 500), green = Screen(75, 500);
  const auto alphas = [&](const Screenshot& shot) {
    const Rgb background = shot.At(1000, 40);
    return std::pair<int, int>{Coverage(shot.At(red.X, red.Y).R, background.R),
                               Coverage(shot.At(green.X, green.Y).G, background.G)};
  };
  const auto before = alphas(Shot("fade-before"));
  EXPECT_GE(before.first, 250);
  EXPECT_LE(before.second, 5);

  panel_->Effect()->SetEffect(true);
  panel_->Steps = 0;
  panel_->Effect()->SetImage(1);
  ASSERT_TRUE(PumpUntil([&] { return panel_->Steps >= kPanelSteps / 2; }, 10000));
  const auto middle = alphas(Shot("fade-middle"));
  ASSERT_TRUE(PumpUntil([&] { return !form_->EffectList()->HasEffect(panel_); }, 10000));
  PumpFor(100);
  const auto after = alphas(Shot("fade-after"));

  std::printf("panel alphas old/new: before %d/%d, middle %d/%d, after %d/%d\n", before.first, before.second,
              middle.first, middle.second, after.first, after.second);
  // Both pictures at partial alpha in the middle, and together about whole (a linear fade).
  EXPECT_GT(middle.first, 40);
  EXPECT_LT(middle.first, 215);
  EXPECT_GT(middle.second, 40);
  EXPECT_LT(middle.second, 215);
  EXPECT_NEAR(middle.first + middle.second, 255, 12);
  EXPECT_LE(after.first, 5);
  EXPECT_GE(after.second, 250);
  EXPECT_EQ(panel_->Steps, kPanelSteps);
}

TEST_F(LayerControlsDisplayTest, TheTextShows) {
  const TRect rect{120, 400, 340, 440};
  const auto whitePixels = [&](const Screenshot& shot, TRect r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TPoint p = Screen(x, y);
        const Rgb c = shot.At(p.X, p.Y);
        n += c.R > 200 && c.G > 200 && c.B > 200;
      }
    return n;
  };
  const Screenshot shown = Shot("text");
  const int ink = whitePixels(shown, rect);
  EXPECT_GT(ink, 100) << "the caption shows";
  EXPECT_EQ(whitePixels(shown, {120, 360, 340, 400}), 0) << "above the control nothing is white";

  text_->SetVisible(false);
  PumpFor(200);
  EXPECT_EQ(whitePixels(Shot("text-hidden"), rect), 0) << "what showed was the text";
}

TEST_F(LayerControlsDisplayTest, ARightClickOnAButtonOpensTheMenuAtTheCursorAndAnItemActs) {
  ASSERT_TRUE(Xdotool("mousemove " + At(120 + 40, 218 + 40)));
  ASSERT_TRUE(PumpUntil([&] { return form_->CurrentControl() == buttons_[1]; }, 3000));
  PumpFor(100);
  TPoint cursor;
  ASSERT_TRUE(GetCursorPos(cursor));

  // While the menu is open a timer finds its window at the cursor and chooses "Close" (the
  // last entry). Popup returns once the menu has closed.
  std::optional<TRect> menuRect;
  bool chose = false;
  int ticks = 0;
  WindowParams params;
  params.kind = WindowParams::Kind::Utility;
  const HWND helper = CreateWindowHandle(params, [](TMessage&) {});
  SetTimer(helper, 1, 50, [&](HWND, UINT, std::uintptr_t, std::uint32_t) {
    if (!menu_->IsOpen() || chose) return;
    if (++ticks > 200) {  // never hang: give up after 10 s
      chose = true;
      Xdotool("key Escape");
      return;
    }
    menuRect = MappedWindowAt(cursor);
    if (!menuRect) return;
    Shot("menu-open");
    chose = true;
    Xdotool("mousemove " + std::to_string(menuRect->Left + menuRect->Width() / 2) + " " +
            std::to_string(menuRect->Bottom - 10) + " click 1");
  });
  ASSERT_TRUE(Xdotool("click 3"));
  const bool acted = PumpUntil([&] { return !chosen_.empty(); }, 15000);
  KillTimer(helper, 1);
  DestroyWindow(helper);
  ASSERT_TRUE(menuRect.has_value()) << "no menu appeared at the cursor";
  EXPECT_GT(menuRect->Width(), 20);
  EXPECT_GT(menuRect->Height(), 20);
  EXPECT_TRUE(acted);
  PumpFor(200);
  EXPECT_EQ(chosen_, (std::vector<std::string>{"Close"}));
  EXPECT_EQ(menu_->PopupComponent(), buttons_[1]);
}

}  // namespace
