// The image control: changes shown at once or faded along the five curves, the size rules
// of a fade, loading, and what happens when its list, index or layer form go bad.
#include "layers/image_layer_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "imaging/bitmaps32_list.h"
#include "imaging/custom_log.h"
#include "layer_test_support.h"
#include "platform/runtime/errors.h"
#include "platform/windows/rect_math.h"

namespace layers_test {
namespace {

using namespace layers;
using namespace imaging;

void SetPixelAt(TBitmap32& b, int x, int y, std::uint32_t v) {
  std::memcpy(b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x, &v, 4);
}
bool AllTransparent(const TBitmap32& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelAt(b, x, y) >> 24) return false;
  return true;
}

// Records, after every step, the alpha of LayerBitmap at two points and the step's answer.
class TRecordingImage : public TImageLayerControl {
 public:
  using TImageLayerControl::TImageLayerControl;
  platform::TPoint OldAt{5, 5}, NewAt{35, 5};
  std::vector<std::string> Alphas;
  std::vector<bool> Answers;
  std::function<void()> AfterStep;
  bool DoPaintEffect(TEffectObject* e) override {
    const std::weak_ptr<const int> life = Life();
    const bool more = TImageLayerControl::DoPaintEffect(e);
    if (life.expired()) return more;  // a follower destroyed it inside the step
    const TBitmap32& b = LayerBitmap();
    const auto alpha = [&](platform::TPoint p) {
      return b.Image().Empty() ? std::string("-") : std::to_string(PixelAt(b, p.X, p.Y) >> 24);
    };
    Alphas.push_back(alpha(OldAt) + "/" + alpha(NewAt));
    Answers.push_back(more);
    if (AfterStep) AfterStep();
    return more;
  }
  std::string Sequence() const {
    std::string out;
    for (const auto& a : Alphas) out += (out.empty() ? "" : " ") + a;
    return out;
  }
  void ClearRecord() {
    Alphas.clear();
    Answers.clear();
  }
};

class ImageLayerControlTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm({100, 100, 300, 200});
    list_ = platform::NewComponent<TBitmaps32List>(*host_);
    // 0: left half opaque red, right half clear. 1: right half opaque blue, left half clear.
    AddPicture(40, 20, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0u; });
    AddPicture(40, 20, [](int x, int) { return x >= 20 ? 0xFF0000FFu : 0u; });
  }

  template <class F>
  void AddPicture(int w, int h, F pixel) {
    TBitmap32* b = list_->Images()->Add()->Bitmap32();
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(*b, x, y, pixel(x, y));
    b->Changed();
  }

  // A loaded 40 x 20 control at (10, 10) showing picture `image` (shown at once), with the
  // fade settings that follow.
  TRecordingImage* AddImage(TLayerImageIndex image = 0) {
    auto* c = platform::NewComponent<TRecordingImage>(*host_);
    c->SetName("image");
    c->SetBounds(10, 10, 40, 20);
    c->SetImages(list_);
    c->Effect()->SetImage(image);
    c->OnEffectBegin = platform::TNotifyEvent([this](platform::TObject*) { log_.push_back("begin"); });
    c->OnEffectEnd = platform::TNotifyEvent([this](platform::TObject*) { log_.push_back("end"); });
    c->SetLayerForm(form_);
    c->Loaded();
    Pump();
    c->ClearRecord();
    log_.clear();
    return c;
  }
  void Fade(TRecordingImage* c, TEffectStyle style, bool coherent, std::uint8_t step) {
    c->Effect()->SetEffect(true);
    c->Effect()->SetEffectStyle(style);
    c->Effect()->SetEffectCoherently(coherent);
    c->Effect()->SetEffectStep(step);
  }

  TBitmaps32List* list_ = nullptr;
};

// The alphas come from the pixels: where only the old picture is opaque LayerBitmap's
// alpha is the old alpha, where only the new one is, the new alpha.
TEST_F(ImageLayerControlTest, FadesAlongTheCurveOfItsSettings) {
  struct Row {
    const char* name;
    TEffectStyle style;
    bool coherent;
    std::uint8_t step;
    std::uint8_t alpha;
    std::size_t steps;
    const char* sequence;  // whole run; empty: only the first and last step are checked
  };
  const Row rows[] = {
      {"line, step 10", efLine, false, 10, 255, 27,
       "255/0 245/10 235/20 225/30 215/40 205/50 195/60 185/70 175/80 165/90 155/100 145/110 135/120 125/130 "
       "115/140 105/150 95/160 85/170 75/180 65/190 55/200 45/210 35/220 25/230 15/240 5/250 0/255"},
      {"sin, step 10", efSin, false, 10, 255, 10, "255/0 211/4 168/15 128/34 91/60 60/91 34/127 15/168 4/211 0/255"},
      {"cos, step 10: the same curve as sin", efCos, false, 10, 255, 10,
       "255/0 211/4 168/15 128/34 91/60 60/91 34/127 15/168 4/211 0/255"},
      {"coherent line, step 10", efLine, true, 10, 255, 52, ""},
      {"coherent sin, step 10", efSin, true, 10, 255, 19,
       "255/0 255/44 255/87 255/127 255/164 255/195 255/221 255/240 255/251 255/255 "
       "251/255 240/255 221/255 195/255 164/255 128/255 87/255 44/255 0/255"},
      {"coherent cos, step 10", efCos, true, 10, 255, 19,
       "255/0 255/4 255/15 255/34 255/60 255/91 255/127 255/168 255/211 255/255 "
       "211/255 168/255 128/255 91/255 60/255 34/255 15/255 4/255 0/255"},
      {"line, step 1", efLine, false, 1, 255, 256, ""},
      {"sin, step 1", efSin, false, 1, 255, 91, ""},
      {"coherent line, step 1", efLine, true, 1, 255, 511, ""},
      {"coherent sin, step 1", efSin, true, 1, 255, 181, ""},
      {"coherent cos, step 1", efCos, true, 1, 255, 181, ""},
      {"sin, step 255", efSin, false, 255, 255, 2, "255/0 0/255"},
      {"line at alpha 0: one step, empty", efLine, false, 10, 0, 1, "0/0"},
      {"line at alpha 128", efLine, false, 64, 128, 3, "128/0 64/64 0/128"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRecordingImage* c = AddImage(0);
    c->SetAlphaValue(r.alpha);
    Fade(c, r.style, r.coherent, r.step);
    c->Effect()->SetImage(1);
    EXPECT_TRUE(log_.empty()) << "the events come through the queue";
    Pump();
    ASSERT_EQ(c->Alphas.size(), r.steps);
    if (*r.sequence) {
      EXPECT_EQ(c->Sequence(), r.sequence);
    }
    const std::string full = std::to_string(r.alpha);
    EXPECT_EQ(c->Alphas.front(), full + "/0");
    EXPECT_EQ(c->Alphas.back(), "0/" + full);
    for (std::size_t i = 0; i + 1 < c->Answers.size(); ++i) ASSERT_TRUE(c->Answers[i]) << "step " << i;
    EXPECT_FALSE(c->Answers.back());
    EXPECT_EQ(log_, (EventLog{"begin", "end"}));
    if (r.alpha == 0) {
      EXPECT_TRUE(AllTransparent(c->LayerBitmap())) << "the control became empty";
    }
    Destroy(c);
  }
}

// Once the new picture is at full alpha, a step changes only where the old one still shows
// through it, and only that much of the form waits for the next frame.
TEST_F(ImageLayerControlTest, ALateFadeStepDamagesOnlyWhereTheOldPictureShows) {
  // 2: opaque green but for clear columns 30..33. 3: opaque red in columns 28..35.
  AddPicture(40, 20, [](int x, int) { return x >= 30 && x < 34 ? 0u : 0xFF00FF00u; });
  AddPicture(40, 20, [](int x, int) { return x >= 28 && x < 36 ? 0xFFFF0000u : 0u; });
  TRecordingImage* c = AddImage(3);
  c->OldAt = {31, 5};
  c->NewAt = {5, 5};
  Fade(c, efSin, true, 10);
  std::vector<platform::TRect> late;
  c->AfterStep = [&] {
    const std::string& a = c->Alphas.back();
    if (a.size() < 4 || a.substr(a.size() - 4) != "/255" || a.rfind("255/", 0) == 0) return;
    platform::TRect damaged{};
    for (const platform::TRect& r : form_->Damage()) damaged = platform::UnionRects(damaged, r);
    late.push_back(damaged);
  };
  c->Effect()->SetImage(2);
  Pump();
  ASSERT_GE(late.size(), 5u) << c->Sequence();
  // The control stands at (10, 10) of the form: the old picture shows in columns 40..43.
  for (const platform::TRect& d : late) {
    EXPECT_GE(d.Left, 40);
    EXPECT_LE(d.Right, 44);
    EXPECT_GE(d.Top, 10);
    EXPECT_LE(d.Bottom, 30);
    EXPECT_FALSE(platform::IsEmptyRect(d));
  }
  Destroy(c);
}

// A change shown at once: one step, LayerBitmap is exactly the new picture at the control's
// size and anchor, and the begin and end events still come, after the setter.
TEST_F(ImageLayerControlTest, AChangeWithoutEffectShowsInOneStep) {
  TRecordingImage* c = AddImage(0);
  c->SetImageState(isRight);
  c->SetBounds(10, 10, 50, 30);  // the 40 x 20 picture now lands at (10, 5)
  Pump();
  c->ClearRecord();
  log_.clear();
  c->Effect()->SetImage(1);
  EXPECT_TRUE(log_.empty());
  Pump();
  EXPECT_EQ(c->Alphas.size(), 1u);
  EXPECT_EQ(log_, (EventLog{"begin", "end"}));
  const TBitmap32& b = c->LayerBitmap();
  ASSERT_EQ(b.Width(), 50);
  ASSERT_EQ(b.Height(), 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inPicture = x >= 10 && y >= 5 && y < 25;
      const std::uint32_t expected = inPicture && x - 10 >= 20 ? 0xFF0000FFu : 0u;
      ASSERT_EQ(PixelAt(b, x, y), expected) << x << ", " << y;
    }
  // The same index again: nothing at all.
  const std::size_t frames = desktop().Frames().size();
  c->Effect()->SetImage(1);
  Pump();
  EXPECT_EQ(c->Alphas.size(), 1u);
  EXPECT_EQ(desktop().Frames().size(), frames);
  EXPECT_EQ(log_.size(), 2u);
}

// What the control shows after the step of each change, by whether the layer form is
// active and whether the change fades: only a change shown at once resizes LayerBitmap.
TEST_F(ImageLayerControlTest, OnlyAChangeShownAtOnceGivesLayerBitmapTheControlsSize) {
  // Loaded with an active form and a fade: the first change fades into the empty picture.
  auto* c = platform::NewComponent<TRecordingImage>(*host_);
  c->SetBounds(0, 0, 40, 20);
  c->SetImageState(isLeftTop);
  c->SetImages(list_);
  c->Effect()->SetImage(0);
  c->Effect()->SetEffect(true);
  c->Effect()->SetEffectStep(100);
  c->SetLayerForm(form_);
  EXPECT_TRUE(c->Alphas.empty()) << "nothing before Loaded";
  c->Loaded();
  Pump();
  EXPECT_EQ(c->Alphas.size(), 2u) << "the sine curve at step 100: phases 0 and 90";
  EXPECT_EQ(c->LayerBitmap().Width(), 0) << "faded into an empty picture";

  // Shown at once: the control's size.
  c->Effect()->SetEffect(false);
  c->Effect()->SetImage(1);
  Pump();
  EXPECT_EQ(c->LayerBitmap().Width(), 40);
  EXPECT_EQ(c->LayerBitmap().Height(), 20);

  // Resized with a fade: the fade and what it leaves keep the old size, and the old look
  // is there from the first step (anchored top left, the blue half stays where it was).
  c->Effect()->SetEffect(true);
  c->OldAt = c->NewAt = {30, 5};
  c->ClearRecord();
  c->SetBounds(0, 0, 80, 40);
  Pump();
  EXPECT_EQ(c->LayerBitmap().Width(), 40);
  EXPECT_EQ(c->LayerBitmap().Height(), 20);
  ASSERT_FALSE(c->Alphas.empty());
  EXPECT_EQ(c->Alphas.front(), "255/255");
  EXPECT_EQ(c->Alphas.back(), "255/255");
  // Paint stretches it to the control: the blue right half of the picture covers the
  // right half of the control.
  form_->RequestRedraw();
  Pump();
  EXPECT_EQ(Hex(FramePixel(60, 20)), Hex(0xFF0000FF));
  EXPECT_EQ(Hex(FramePixel(78, 38)), Hex(0xFF0000FF));
  EXPECT_EQ(FramePixel(20, 20) >> 24, 0u);

  // The next change shown at once resizes.
  c->Effect()->SetEffect(false);
  c->Effect()->SetImage(0);
  Pump();
  EXPECT_EQ(c->LayerBitmap().Width(), 80);
  EXPECT_EQ(c->LayerBitmap().Height(), 40);
}

// A form that stores its layer form after its controls: at the control's Loaded the form is
// not active yet, so the first change is one step that gives LayerBitmap size and content,
// even with a fade set.
TEST_F(ImageLayerControlTest, LoadedBeforeTheLayerFormIsActiveShowsThePictureAtOnce) {
  auto host = platform::MakeComponent<platform::TForm>(nullptr);
  host->SetBounds(0, 0, 100, 100);
  auto* list = platform::NewComponent<TBitmaps32List>(*host);
  list->Images()->Add()->Bitmap32()->SetSize(10, 10);
  FillColorA32(*list->GetBitmap(0), 0x00FF00, 255);
  list->GetBitmap(0)->Changed();
  auto* form = platform::NewComponent<TLayerForm>(*host);
  auto* c = platform::NewComponent<TRecordingImage>(*host);
  c->SetBounds(0, 0, 20, 20);
  c->SetImages(list);
  c->Effect()->SetEffect(true);
  c->Effect()->SetImage(0);
  c->SetLayerForm(form);
  c->Loaded();
  EXPECT_EQ(c->Alphas.size(), 1u);
  ASSERT_EQ(c->LayerBitmap().Width(), 20);
  EXPECT_EQ(PixelAt(c->LayerBitmap(), 5, 5), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(c->LayerBitmap(), 10, 10), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(c->LayerBitmap(), 0, 0), 0u);
  form->Loaded();
  Pump();
  host.reset();
  Pump();
}

// A move with a fade passes from the picture to the same picture: halfway both are at
// about half alpha and the control looks fainter; at the end it is whole again.
TEST_F(ImageLayerControlTest, AMoveFadesThroughAFainterPicture) {
  TRecordingImage* c = AddImage(0);
  Fade(c, efLine, false, 10);
  c->OldAt = c->NewAt = {5, 5};
  c->SetLeft(20);
  Pump();
  ASSERT_EQ(c->Alphas.size(), 27u);
  const int middle = std::stoi(c->Alphas[13]);  // old 125, new 130
  EXPECT_GT(middle, 150);
  EXPECT_LT(middle, 230);
  EXPECT_EQ(c->Alphas.back(), "255/255");
}

// Alpha applies twice to a faded picture (the curve, then Paint), once to one shown at once.
TEST_F(ImageLayerControlTest, AlphaAppliesTwiceAfterAFade) {
  TRecordingImage* c = AddImage(0);
  c->SetAlphaValue(128);
  Fade(c, efLine, false, 200);
  c->Effect()->SetImage(1);
  Pump();
  form_->RequestRedraw();
  Pump();
  // The frame is premultiplied: alpha in the top byte. Blue pixel of picture 1 at (35, 5).
  const int faded = static_cast<int>(FramePixel(10 + 35, 10 + 5) >> 24);
  EXPECT_NEAR(faded, 128 * 128 / 255, 1);
  c->Effect()->SetEffect(false);
  c->Effect()->SetImage(0);
  c->Effect()->SetImage(1);
  Pump();
  form_->RequestRedraw();
  Pump();
  EXPECT_NEAR(static_cast<int>(FramePixel(45, 15) >> 24), 128, 1);
}

// Bad input leaves the documented fallback: a missing picture is a transparent one (fade
// out or turn empty); a control without a layer form keeps what it showed.
TEST_F(ImageLayerControlTest, MissingPicturesListsAndFormsFallBack) {
  struct Row {
    const char* name;
    bool fade;
    std::function<void(TRecordingImage*)> act;
  };
  const Row rows[] = {
      {"index past the list, at once", false, [](TRecordingImage* c) { c->Effect()->SetImage(2); }},
      {"index past the list, faded", true, [](TRecordingImage* c) { c->Effect()->SetImage(7); }},
      {"no picture (-1), faded", true, [](TRecordingImage* c) { c->Effect()->SetImage(-1); }},
      {"list emptied under the control", false, [this](TRecordingImage*) { list_->Images()->Clear(); }},
      {"list destroyed under the control", true,
       [this](TRecordingImage* c) {
         Destroy(list_);
         list_ = nullptr;
         EXPECT_EQ(c->Images(), nullptr);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRecordingImage* c = AddImage(0);
    if (r.fade) Fade(c, efSin, false, 30);
    r.act(c);
    Pump();
    EXPECT_EQ(c->LayerBitmap().Width(), 40);
    EXPECT_TRUE(AllTransparent(c->LayerBitmap()));
    if (r.fade) {
      EXPECT_EQ(c->Alphas.front(), "255/0");
      EXPECT_GT(c->Alphas.size(), 1u);
    }
    EXPECT_EQ(log_, (EventLog{"begin", "end"}));
    Destroy(c);
    if (!list_ || list_->Images()->Count() == 0) {
      if (!list_) list_ = platform::NewComponent<TBitmaps32List>(*host_);
      list_->Images()->Clear();
      AddPicture(40, 20, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0u; });
      AddPicture(40, 20, [](int x, int) { return x >= 20 ? 0xFF0000FFu : 0u; });
    }
  }
}

TEST_F(ImageLayerControlTest, AControlWhoseLayerFormIsGoneKeepsItsPicture) {
  TRecordingImage* c = AddImage(0);
  TBitmap32 before;
  before.Assign(&c->LayerBitmap());
  Destroy(form_);
  form_ = nullptr;
  EXPECT_EQ(c->LayerForm(), nullptr);
  c->Effect()->SetImage(1);
  c->SetBounds(0, 0, 60, 60);
  Pump();
  EXPECT_TRUE(c->Alphas.empty()) << "no run without a layer form";
  ASSERT_EQ(c->LayerBitmap().Width(), 40);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(c->LayerBitmap(), x, y), PixelAt(before, x, y));
}

TEST_F(ImageLayerControlTest, EffectStepZeroIsRefusedAndTheValueStays) {
  TRecordingImage* c = AddImage(0);
  c->Effect()->SetEffectStep(7);
  try {
    c->Effect()->SetEffectStep(0);
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "The value can not be less than 1");
  }
  EXPECT_EQ(c->Effect()->EffectStep(), 7);
  // None of the fade settings starts a run.
  c->Effect()->SetEffectStep(9);
  c->Effect()->SetEffect(true);
  c->Effect()->SetEffectStyle(efCos);
  c->Effect()->SetEffectCoherently(true);
  Pump();
  EXPECT_TRUE(c->Alphas.empty());
  EXPECT_THROW(TEffectImage(nullptr), platform::Exception);
}

TEST_F(ImageLayerControlTest, AssignCopiesTheSettingsWithoutARun) {
  TRecordingImage* a = AddImage(0);
  TRecordingImage* b = AddImage(1);
  Fade(a, efCos, true, 33);
  a->Effect()->Animated = true;
  a->Effect()->ImageIndex = 5;
  b->Effect()->Assign(a->Effect());
  Pump();
  EXPECT_TRUE(b->Alphas.empty());
  EXPECT_TRUE(b->Effect()->Effect());
  EXPECT_TRUE(b->Effect()->EffectCoherently());
  EXPECT_EQ(b->Effect()->EffectStyle(), efCos);
  EXPECT_EQ(b->Effect()->EffectStep(), 33);
  EXPECT_EQ(b->Effect()->Image(), 0);
  EXPECT_TRUE(b->Effect()->Animated);
  EXPECT_EQ(b->Effect()->ImageIndex, 5);
}

// A follower's failure inside a step is logged under the control's prefix, and the fade
// goes on to its end.
TEST_F(ImageLayerControlTest, AnErrorInsideAStepIsLoggedAndTheRunGoesOn) {
  class TThrower : public TTestControl {
   public:
    using TTestControl::TTestControl;
    bool Armed = false;
    void StartEffect() override {
      if (Armed) throw platform::Exception("follower failed");
    }
  };
  TRecordingImage* c = AddImage(0);
  auto* follower = platform::NewComponent<TThrower>(*host_);
  follower->SetLinkedControl(c);
  follower->Armed = true;
  Fade(c, efLine, false, 10);
  c->Effect()->SetImage(1);
  Pump();
  EXPECT_EQ(c->Alphas.size(), 27u);
  EXPECT_EQ(CustomLog().LastMessage(), "TCustomImageLayerControl.DoPaintEffect follower failed");
  EXPECT_EQ(log_, (EventLog{"begin", "end"}));
}

// Destroyed between two steps of its fade (from its own begin event) and inside one of its
// steps (by a control that follows it): the run goes with it, no end event, nothing touched.
TEST_F(ImageLayerControlTest, AControlDestroyedDuringItsOwnRun) {
  {
    TRecordingImage* c = AddImage(0);
    Fade(c, efLine, false, 10);
    c->OnEffectBegin = platform::TNotifyEvent([this, c](platform::TObject*) {
      log_.push_back("begin");
      Destroy(c);
    });
    c->Effect()->SetImage(1);
    Pump();
    EXPECT_EQ(log_, (EventLog{"begin"}));
    EXPECT_EQ(form_->EffectList()->Count(), 0);
  }
  log_.clear();
  {
    // Restarted by every step of the control it follows; the third restart destroys that control.
    class TDestroyer : public TTestControl {
     public:
      using TTestControl::TTestControl;
      std::function<void()> OnStart;
      void StartEffect() override {
        if (OnStart) OnStart();
      }
    };
    TRecordingImage* c = AddImage(0);
    Fade(c, efLine, false, 10);
    auto* follower = platform::NewComponent<TDestroyer>(*host_);
    follower->SetLinkedControl(c);
    auto* second = platform::NewComponent<TTestControl>(*host_);
    second->SetLinkedControl(c);
    int steps = 0;
    follower->OnStart = [&] {
      if (++steps == 3) Destroy(c);
    };
    c->Effect()->SetImage(1);
    Pump();
    EXPECT_EQ(steps, 4) << "three steps restarted it, then the leader's going did";
    EXPECT_EQ(log_, (EventLog{"begin"}));
    EXPECT_EQ(form_->EffectList()->Count(), 0);
    EXPECT_EQ(follower->LinkedControl(), nullptr);
    EXPECT_EQ(second->LinkedControl(), nullptr);
  }
  form_->RequestRedraw();
  Pump();
}

}  // namespace
}  // namespace layers_test
