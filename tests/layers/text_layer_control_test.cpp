// The text control: what it draws into the surface, and that every change costs one frame
// and no run.
#include "layers/text_layer_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "layer_test_support.h"

namespace layers_test {
namespace {

using namespace layers;
using namespace imaging;

// Pixels with alpha, and whether any lies outside `inside`.
struct Ink {
  int count = 0;
  bool outside = false;
};
Ink InkOf(const TBitmap32& b, platform::TRect inside, std::uint32_t background = 0) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelAt(b, x, y) != background) {
        ++ink.count;
        if (!inside.Contains({x, y})) ink.outside = true;
      }
  return ink;
}

// The first pixel where the two differ, as text; empty when they are equal.
std::string Difference(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(PixelAt(a, x, y)) + " expected " +
               Hex(PixelAt(b, x, y));
  return {};
}

class TextLayerControlTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm({100, 100, 300, 200});  // a 200 x 100 surface
  }

  TTextLayerControl* AddText(platform::TRect bounds, const std::string& caption) {
    auto* t = platform::NewComponent<TTextLayerControl>(*host_);
    t->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    t->SetCaption(caption);
    t->Font()->SetName("DejaVu Sans");
    t->Font()->SetHeight(-14);
    t->Font()->SetColor(0x2050A0);
    t->OnEffectBegin = platform::TNotifyEvent([this](platform::TObject*) { log_.push_back("text begin"); });
    t->SetLayerForm(form_);
    return t;
  }

  // A frame composed now.
  void Frame() {
    form_->RequestRedraw();
    Pump();
  }
};

struct DrawCase {
  const char* name;
  const char* caption;
  TAlignment alignment;
  TTextLayout layout;
  TTextRendering rendering;
  std::uint8_t alpha;
  platform::TFontStyles style;
  bool controlBelow;  // an opaque control under the text
};

// The surface holds exactly what the text routine draws with the control's caption, font,
// placement, rendering, rectangle and alpha, over what lies below.
TEST_F(TextLayerControlTest, DrawsItsCaptionWithItsSettingsIntoTheSurface) {
  const platform::TRect rect{20, 10, 180, 90};
  const DrawCase cases[] = {
      {"left, top, system default", "Hint text", taLeftJustify, tlTop, trHintSystemDefault, 255, 0, false},
      {"centre, centre, grid fit", "Hint text", taCenter, tlCenter, trHintClearTypeGridFit, 255, 0, false},
      {"right, bottom, one bit per pixel", "Hint text", taRightJustify, tlBottom, trHintSingleBitPerPixel, 255, 0,
       false},
      {"half alpha, bold", "Hint text", taLeftJustify, tlTop, trHintAntiAlias, 128, platform::FontStyleBit(platform::fsBold),
       false},
      {"wrapped at the width", "a caption long enough to wrap over more than one line of the control", taCenter, tlTop,
       trHintAntiAliasGridFit, 255, 0, false},
      {"over the control below", "Hint text", taCenter, tlCenter, trHintSystemDefault, 200, 0, true},
  };
  TBitmap32 plain;  // the first case's picture: every other case must differ from it
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestControl* below = nullptr;
    if (c.controlBelow) below = AddControl("below", {0, 0, 200, 100}, 0x10, 0x80, 0xF0, 255);
    TTextLayerControl* t = AddText(rect, c.caption);
    t->SetAlignment(c.alignment);
    t->SetLayout(c.layout);
    t->SetTextRendering(c.rendering);
    t->SetAlphaValue(c.alpha);
    t->Font()->SetStyle(c.style);
    Frame();

    TBitmap32 expected;
    expected.SetSize(200, 100);
    FillColorA32(expected, 0, 0);
    if (below) FillColorA32(expected, 0x1080F0, 255);  // the control's colour: red F0, green 80, blue 10
    ASSERT_TRUE(DrawString(expected, c.caption, *t->Font(), c.alignment, c.layout, c.rendering, rect, c.alpha));
    EXPECT_EQ(Difference(form_->Surface(), expected), "");

    const Ink ink = InkOf(expected, rect, PixelAt(expected, 0, 0));
    EXPECT_GT(ink.count, 20) << "the text shows";
    EXPECT_FALSE(ink.outside) << "and stays in the control's rectangle";
    if (&c == &cases[0])
      plain.Assign(&expected);
    else
      EXPECT_NE(Difference(expected, plain), "") << "the settings of this case change the picture";

    Destroy(t);
    if (below) Destroy(below);
  }
}

TEST_F(TextLayerControlTest, MovingTheControlMovesTheTextAtTheNextFrame) {
  TTextLayerControl* t = AddText({0, 0, 100, 30}, "Moved");
  Frame();
  const Ink before = InkOf(form_->Surface(), {0, 0, 100, 30});
  ASSERT_GT(before.count, 0);
  ASSERT_FALSE(before.outside);
  t->SetBounds(90, 60, 100, 30);
  EXPECT_EQ(Waiting(LM_REDRAW), 1) << "the move asks for the frame";
  Pump();
  const Ink after = InkOf(form_->Surface(), {90, 60, 190, 90});
  EXPECT_EQ(after.count, before.count);
  EXPECT_FALSE(after.outside);
}

// Alpha 0 draws nothing but still takes the mouse; an invisible control does neither.
TEST_F(TextLayerControlTest, AlphaZeroIsHitAndInvisibleIsNot) {
  TTextLayerControl* t = AddText({10, 10, 110, 40}, "Nothing to see");
  t->SetAlphaValue(0);
  Frame();
  EXPECT_EQ(InkOf(form_->Surface(), {}).count, 0);
  EXPECT_EQ(form_->ControlAtPoint({50, 20}), t);
  EXPECT_EQ(form_->ControlAtPoint({110, 20}), nullptr) << "the right edge is outside";

  t->SetAlphaValue(255);
  t->SetVisible(false);
  Frame();
  EXPECT_EQ(InkOf(form_->Surface(), {}).count, 0);
  EXPECT_EQ(form_->ControlAtPoint({50, 20}), nullptr);
}

// Every change costs one frame (several in a row one together), the present value for none,
// and no effect run is ever made.
TEST_F(TextLayerControlTest, ChangesAskForOneFrameAndStartNoRun) {
  TTextLayerControl* t = AddText({10, 10, 110, 40}, "Text");
  Pump();
  log_.clear();
  struct Change {
    const char* name;
    std::function<void()> same;
    std::function<void()> other;
  };
  const Change changes[] = {
      {"caption", [&] { t->SetCaption("Text"); }, [&] { t->SetCaption("Other"); }},
      {"font name", [&] { t->Font()->SetName("DejaVu Sans"); }, [&] { t->Font()->SetName("DejaVu Serif"); }},
      {"font height", [&] { t->Font()->SetHeight(-14); }, [&] { t->Font()->SetHeight(-20); }},
      {"font style", [&] { t->Font()->SetStyle(0); }, [&] { t->Font()->SetStyle(platform::FontStyleBit(platform::fsItalic)); }},
      {"font colour", [&] { t->Font()->SetColor(0x2050A0); }, [&] { t->Font()->SetColor(0x0000FF); }},
      {"alignment", [&] { t->SetAlignment(taLeftJustify); }, [&] { t->SetAlignment(taCenter); }},
      {"layout", [&] { t->SetLayout(tlTop); }, [&] { t->SetLayout(tlBottom); }},
      {"rendering", [&] { t->SetTextRendering(trHintSystemDefault); },
       [&] { t->SetTextRendering(trHintClearTypeGridFit); }},
      {"alpha", [&] { t->SetAlphaValue(255); }, [&] { t->SetAlphaValue(90); }},
      {"bounds", [&] { t->SetBounds(10, 10, 100, 30); }, [&] { t->SetBounds(12, 10, 100, 30); }},
      // Last: a hidden control changes nothing on the screen, so it makes no frame.
      {"visible", [&] { t->SetVisible(true); }, [&] { t->SetVisible(false); }},
  };
  const auto frames = [&] { return desktop().Frames().size(); };
  for (const Change& c : changes) {
    const std::size_t before = frames();
    c.same();
    Pump();
    EXPECT_EQ(frames(), before) << c.name << " set to its present value";
    c.other();
    Pump();
    EXPECT_EQ(frames(), before + 1) << c.name;
  }
  const std::size_t before = frames();
  t->SetVisible(true);
  t->SetCaption("One");
  t->SetAlignment(taRightJustify);
  t->Font()->SetHeight(-11);
  Pump();
  EXPECT_EQ(frames(), before + 1) << "four changes in a row";
  EXPECT_EQ(form_->EffectList()->Count(), 0);
  EXPECT_EQ(Waiting(LM_EFFECTBEGIN), 0);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

}  // namespace
}  // namespace layers_test
