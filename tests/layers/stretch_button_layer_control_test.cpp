// The button and zoom-button controls: the state machine over normal, over and pressed, the
// pressed shift, the zoom runs step by step, refusals, and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "imaging/bitmaps32_list.h"
#include "imaging/custom_log.h"
#include "imaging/stretch.h"
#include "layer_test_support.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/components/form_resource.h"
#include "platform/runtime/errors.h"
#include "tests/imaging/test_pictures.h"

namespace layers_test {
namespace {

using namespace layers;
using imaging::test::PixelOf;

// The box of the pixels with any alpha; empty when there are none.
platform::TRect Drawn(const imaging::TBitmap32& b) {
  // The box starts inside out (Left and Top at the far edges, Right and Bottom at 0), so the first
  // pixel found sets all four sides through min and max.
  platform::TRect box{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelOf(b, x, y) >> 24) {
        // Right and Bottom lie one past the last pixel, as in every rectangle these tests compare:
        // a single drawn pixel at (3, 2) gives (3, 2, 4, 3).
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  // With no pixel found Right is still 0 and can't exceed Left. Looking at one axis is enough,
  // because a found pixel moves both axes together. A bitmap of size 0 ends here too.
  if (box.Right <= box.Left) return {};
  return box;
}

// A zoom button that notes what every step left: the scale, the answer and the drawn box.
class TRecordingButton : public TStretchButtonLayerControl {
 public:
  using TStretchButtonLayerControl::TStretchButtonLayerControl;
  // One record per call of DoPaintEffect, taken after the step, so steps.size() is the number of
  // steps painted since the vector was last cleared.
  struct Step {
    float scale;
    bool more;
    platform::TRect drawn;
  };
  std::vector<Step> steps;
  // The inherited step runs first and its answer is handed on unchanged, so recording doesn't
  // alter how long a run lasts. Noting before the call would record the scale and picture of the
  // step before.
  bool DoPaintEffect(TEffectObject* e) override {
    const bool more = TStretchButtonLayerControl::DoPaintEffect(e);
    steps.push_back({Effect()->CurrentScale, more, Drawn(LayerBitmap())});
    return more;
  }
};

// A layer form on a shown host with three pictures of known size. The list and the buttons are
// owned by host_, so they go with it in TearDown; a test that destroys one earlier does so through
// Destroy and must not use the pointer again.
class ZoomButtonTest : public LayerFormFixture {
 protected:
  // The order matters: the base class sets up the monitor, MakeLayerForm creates host_, and only
  // then can the list be made with host_ as its owner. The tests name the pictures by the indexes
  // 0, 1 and 2, so further pictures must be added after these.
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm();
    list_ = platform::NewComponent<imaging::TBitmaps32List>(*host_);
    AddPicture(100, 6);   // 0
    AddPicture(4, 20);    // 1
    AddPicture(60, 60);   // 2
    // The log outlives a single test, so the number of lines already there is remembered and
    // NewLogLines counts from it.
    logged_ = imaging::CustomLog().Lines().size();
  }

  // An opaque picture, every pixel different.
  int AddPicture(int w, int h) {
    imaging::TBitmap32* b = list_->Images()->Add()->Bitmap32();
    b->SetSize(w, h);
    // The shift binds before the or: the sum moved right by 8 leaves the top byte zero, and the or
    // fills it with FF. Even pixel (0, 0), whose colour part is 0, is therefore opaque, which
    // Drawn needs to find the whole picture.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) imaging::test::SetPixelOf(*b, x, y, 0xFF000000u | (x * 2654435761u + y * 40503u) >> 8);
    // The picture was appended, so its index is the new count less one. Tests pass this number
    // straight to SetImage or SetImageDisabled.
    return list_->Images()->Count() - 1;
  }

  // A loaded zoom button at rest at `normal` (its first run has ended).
  TRecordingButton* MakeButton(const std::string& name, platform::TRect bounds, int image, float normal,
                               std::uint8_t steps = 20, TImageState state = isLeftTop) {
    // Everything is set before the button joins the form and before Loaded, so the settings
    // themselves start no run; the first run begins in Loaded.
    auto* b = platform::NewComponent<TRecordingButton>(*host_);
    b->SetName(name);
    b->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    b->SetImageState(state);
    b->SetImages(list_);
    b->Effect()->SetEffectCountStep(steps);
    // All three factors are the same, so a test that changes only the button state or the picture
    // keeps the target scale. Tests that want a zoom between states set StretchOver and
    // StretchDown afterwards.
    b->Effect()->SetStretchNormal(normal);
    b->Effect()->SetStretchOver(normal);
    b->Effect()->SetStretchDown(normal);
    b->Effect()->SetImage(image);
    // The handlers keep a copy of the name and not the button, so writing a log entry reads
    // nothing from the control that raised the event.
    b->OnMouseEnter = platform::TNotifyEvent([this, name](platform::TObject*) { log_.push_back(name + " enter"); });
    b->OnMouseLeave = platform::TNotifyEvent([this, name](platform::TObject*) { log_.push_back(name + " leave"); });
    b->OnEffectBegin = platform::TNotifyEvent([this, name](platform::TObject*) { log_.push_back(name + " begin"); });
    b->OnEffectEnd = platform::TNotifyEvent([this, name](platform::TObject*) { log_.push_back(name + " end"); });
    b->SetLayerForm(form_);
    b->Loaded();
    // Runs the first zoom to its end and delivers its begin and end events. Steps and log are
    // cleared only after that, so a test counts from zero with CurrentScale already at `normal`.
    Pump();
    b->steps.clear();
    log_.clear();
    return b;
  }

  // Takes client coordinates of the host and serves the queue until it is empty, so when it
  // returns the state change, the whole run and its events are over. Tests that look at a state in
  // between call InjectMouse or PumpOne themselves.
  void Mouse(platform::MouseAction action, int x, int y, platform::MouseButton button = platform::MouseButton::Left) {
    desktop().InjectMouse(action, button, Screen(x, y));
    Pump();
  }

  // Lines the error log gained since SetUp.
  std::vector<std::string> NewLogLines() const {
    const auto& lines = imaging::CustomLog().Lines();
    // The min keeps the start within the vector if the log now holds fewer lines than at SetUp;
    // the result is then empty.
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(logged_, lines.size())), lines.end()};
  }

  // Owned by host_. A test that destroys the list sets this to nullptr as well.
  imaging::TBitmaps32List* list_ = nullptr;
  std::size_t logged_ = 0;
};

// Rectangles are compared as text, so a failed expectation prints both boxes.
std::string Text(const platform::TRect& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

// Expected values from an exact rational model of the stepping (the difference divided in
// 64-bit-mantissa precision, every sum rounded to single, drawn sides rounded half to even),
// written out as single-precision literals.
TEST_F(ZoomButtonTest, ZoomRunsStepByStepWithTheirDrawnSizes) {
  // What one step must leave: the exact scale, whether the run goes on, and the size of the drawn
  // picture, whose corner is at (0, 0) because the buttons here use isLeftTop.
  struct Expected {
    float scale;
    bool more;
    int w, h;
  };
  // A zoom from the resting factor `from` to `to`. `steps` is the step count given to the button;
  // the length of `expected` is the number of steps really taken, which can be one greater.
  struct RunCase {
    const char* name;
    float from, to;
    int steps;
    int picture;
    std::vector<Expected> expected;
  };
  // In the first case each step adds 0.25 / 20 = 0.0125, so step one is 0.7625 and the 100 x 6
  // picture is drawn 76 x 5 (76.25 and 4.575). From 0.7 the rounded sums reach only 0.99999994
  // after 20 steps, still short of 1, so a 21st step lands on the target. With the 4 x 20 picture
  // 0.625 gives the ties 2.5 and 12.5, rounded to 2 and 12, while 0.875 gives 3.5 and 17.5,
  // rounded to 4 and 18.
  const RunCase cases[] = {
      {"0.75 -> 1.0 in 20", 0.75f, 1.0f, 20, 0,
       {
        {0x1.866666p-1f, true, 76, 5},  // 0.762499988
        {0x1.8cccccp-1f, true, 77, 5},  // 0.774999976
        {0x1.933334p-1f, true, 79, 5},  // 0.787500024
        {0x1.99999ap-1f, true, 80, 5},  // 0.800000012
        {0x1.a00000p-1f, true, 81, 5},  // 0.8125
        {0x1.a66666p-1f, true, 82, 5},  // 0.824999988
        {0x1.acccccp-1f, true, 84, 5},  // 0.837499976
        {0x1.b33334p-1f, true, 85, 5},  // 0.850000024
        {0x1.b9999ap-1f, true, 86, 5},  // 0.862500012
        {0x1.c00000p-1f, true, 88, 5},  // 0.875
        {0x1.c66668p-1f, true, 89, 5},  // 0.887500048
        {0x1.cccccep-1f, true, 90, 5},  // 0.900000036
        {0x1.d33334p-1f, true, 91, 5},  // 0.912500024
        {0x1.d9999ap-1f, true, 93, 6},  // 0.925000012
        {0x1.e00000p-1f, true, 94, 6},  // 0.9375
        {0x1.e66668p-1f, true, 95, 6},  // 0.950000048
        {0x1.eccccep-1f, true, 96, 6},  // 0.962500036
        {0x1.f33334p-1f, true, 98, 6},  // 0.975000024
        {0x1.f9999cp-1f, true, 99, 6},  // 0.987500072
        {0x1.000000p+0f, false, 100, 6},  // 1
       }},
      {"1.0 -> 0.75 in 20", 1.0f, 0.75f, 20, 0,
       {
        {0x1.f9999ap-1f, true, 99, 6},  // 0.987500012
        {0x1.f33334p-1f, true, 98, 6},  // 0.975000024
        {0x1.ecccccp-1f, true, 96, 6},  // 0.962499976
        {0x1.e66666p-1f, true, 95, 6},  // 0.949999988
        {0x1.e00000p-1f, true, 94, 6},  // 0.9375
        {0x1.d9999ap-1f, true, 93, 6},  // 0.925000012
        {0x1.d33334p-1f, true, 91, 5},  // 0.912500024
        {0x1.ccccccp-1f, true, 90, 5},  // 0.899999976
        {0x1.c66666p-1f, true, 89, 5},  // 0.887499988
        {0x1.c00000p-1f, true, 88, 5},  // 0.875
        {0x1.b99998p-1f, true, 86, 5},  // 0.862499952
        {0x1.b33332p-1f, true, 85, 5},  // 0.849999964
        {0x1.acccccp-1f, true, 84, 5},  // 0.837499976
        {0x1.a66666p-1f, true, 82, 5},  // 0.824999988
        {0x1.a00000p-1f, true, 81, 5},  // 0.8125
        {0x1.999998p-1f, true, 80, 5},  // 0.799999952
        {0x1.933332p-1f, true, 79, 5},  // 0.787499964
        {0x1.8cccccp-1f, true, 77, 5},  // 0.774999976
        {0x1.866664p-1f, true, 76, 5},  // 0.762499928
        {0x1.800000p-1f, false, 75, 4},  // 0.75
       }},
      {"0.7 -> 1.0 in 20, one step more", 0.7f, 1.0f, 20, 0,
       {
        {0x1.6e147ap-1f, true, 71, 4},  // 0.714999974
        {0x1.75c290p-1f, true, 73, 4},  // 0.730000019
        {0x1.7d70a4p-1f, true, 75, 4},  // 0.745000005
        {0x1.851eb8p-1f, true, 76, 5},  // 0.75999999
        {0x1.8cccccp-1f, true, 77, 5},  // 0.774999976
        {0x1.947ae0p-1f, true, 79, 5},  // 0.789999962
        {0x1.9c28f6p-1f, true, 81, 5},  // 0.805000007
        {0x1.a3d70ap-1f, true, 82, 5},  // 0.819999993
        {0x1.ab851ep-1f, true, 83, 5},  // 0.834999979
        {0x1.b33334p-1f, true, 85, 5},  // 0.850000024
        {0x1.bae148p-1f, true, 87, 5},  // 0.86500001
        {0x1.c28f5cp-1f, true, 88, 5},  // 0.879999995
        {0x1.ca3d70p-1f, true, 89, 5},  // 0.894999981
        {0x1.d1eb84p-1f, true, 91, 5},  // 0.909999967
        {0x1.d9999ap-1f, true, 93, 6},  // 0.925000012
        {0x1.e147aep-1f, true, 94, 6},  // 0.939999998
        {0x1.e8f5c2p-1f, true, 95, 6},  // 0.954999983
        {0x1.f0a3d6p-1f, true, 97, 6},  // 0.969999969
        {0x1.f851eap-1f, true, 98, 6},  // 0.984999955
        {0x1.fffffep-1f, true, 100, 6},  // 0.99999994
        {0x1.000000p+0f, false, 100, 6},  // 1
       }},
      {"0.5 -> 1.0 in 4, exact ties", 0.5f, 1.0f, 4, 1,
       {
        {0x1.400000p-1f, true, 2, 12},  // 0.625
        {0x1.800000p-1f, true, 3, 15},  // 0.75
        {0x1.c00000p-1f, true, 4, 18},  // 0.875
        {0x1.000000p+0f, false, 4, 20},  // 1
       }},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The button comes to rest at `from`, since MakeButton uses one factor for all states and
    // waits for the first run.
    TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, c.picture, c.from, static_cast<std::uint8_t>(c.steps));
    // The expected sums hold only from this exact start, so there is no point in going on if it
    // differs.
    ASSERT_EQ(b->Effect()->CurrentScale, c.from);
    b->Effect()->SetStretchNormal(c.to);
    // The first step is drawn at once; the events come through the queue.
    EXPECT_EQ(b->steps.size(), 1u);
    // Nothing has been pumped yet, so an entry here would mean that an event was raised from
    // inside the setter.
    EXPECT_TRUE(log_.empty());
    Pump();
    // An assertion rather than an expectation, because the loop below indexes b->steps by the
    // length of the expected list.
    ASSERT_EQ(b->steps.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const Expected& e = c.expected[i];
      const TRecordingButton::Step& s = b->steps[i];
      // The scales are compared for exact equality, not within a tolerance: an error in the last
      // bit can add or lose a step, as the 0.7 case shows. The message prints hexfloat so that
      // such a difference is visible.
      EXPECT_EQ(s.scale, e.scale) << "step " << i + 1 << ": " << std::hexfloat << s.scale << " expected " << e.scale;
      EXPECT_EQ(s.more, e.more) << "step " << i + 1;
      EXPECT_EQ(Text(s.drawn), Text({0, 0, e.w, e.h})) << "step " << i + 1 << " at " << e.scale;
    }
    EXPECT_EQ(log_, (EventLog{"b begin", "b end"}));
    // The end points of the run stay readable after it has ended.
    EXPECT_EQ(b->Effect()->StartScale, c.from);
    EXPECT_EQ(b->Effect()->TargetScale, c.to);
    // The next case makes another button named "b" at the same place, so this one has to go first.
    Destroy(b);
    log_.clear();
  }
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
}

TEST_F(ZoomButtonTest, TheMouseDrivesTheStateAndEachChangeRestartsTheZoom) {
  // Gives the mouse somewhere to go: moving to (250, 350) leaves the button and enters this
  // control. Its Effects flag stays false, so a start only asks for a frame and never steps.
  TTestControl* other = AddControl("other", {200, 300, 300, 400});
  // With a step count of 1 a zoom reaches its target in the step painted by the restart, so one
  // row of the table can check both the target and the current scale.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 2, 0.5f, 1);
  b->Effect()->SetStretchOver(0.75f);
  b->Effect()->SetStretchDown(1.0f);
  // The setters above restart the button as well. Their events are served and dropped here, so
  // that the count at the end covers only the rows.
  Pump();
  log_.clear();
  // What the control's own OnMouseUp sees.
  std::vector<std::string> seenAtMouseUp;
  b->OnMouseUp = platform::TMouseEvent([&](platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) {
    seenAtMouseUp.push_back(std::to_string(b->ButtonState()) + " " + std::to_string(b->Effect()->TargetScale));
  });
  using platform::MouseAction;
  using platform::MouseButton;
  // The rows build on each other: each starts from the state and cursor position the row before it
  // left, so they can't be reordered or run alone.
  const struct {
    const char* what;
    MouseAction action;
    MouseButton button;
    int x, y;
    TLayerButtonState state;
    float scale;  // target and, after the one-step run, the painted scale
  } rows[] = {
      {"enter", MouseAction::Move, MouseButton::None, 10, 10, lbOver, 0.75f},
      {"left press", MouseAction::Press, MouseButton::Left, 10, 10, lbDown, 1.0f},
      {"left release", MouseAction::Release, MouseButton::Left, 10, 10, lbOver, 0.75f},
      {"right press", MouseAction::Press, MouseButton::Right, 12, 12, lbDown, 1.0f},
      {"leave while held", MouseAction::Move, MouseButton::None, 250, 350, lbNormal, 0.5f},
      {"release elsewhere", MouseAction::Release, MouseButton::Right, 250, 350, lbNormal, 0.5f},
      {"back", MouseAction::Move, MouseButton::None, 10, 10, lbOver, 0.75f},
      {"middle double click", MouseAction::DoubleClick, MouseButton::Middle, 10, 10, lbDown, 1.0f},
      {"middle release", MouseAction::Release, MouseButton::Middle, 10, 10, lbOver, 0.75f},
  };
  for (const auto& r : rows) {
    desktop().InjectMouse(r.action, r.button, Screen(r.x, r.y));
    Pump();
    EXPECT_EQ(b->ButtonState(), r.state) << r.what;
    EXPECT_EQ(b->Effect()->TargetScale, r.scale) << r.what;
    EXPECT_EQ(b->Effect()->CurrentScale, r.scale) << r.what;
  }
  // Two entries for three releases: the right button was released over the other control, so the
  // button's own OnMouseUp did not run. In both entries the target is already 0.75, so the change
  // back to the over state is made before the handler is called.
  EXPECT_EQ(seenAtMouseUp, (std::vector<std::string>{"2 " + std::to_string(0.75f), "2 " + std::to_string(0.75f)}));
  // Every change of state was one run of one step: a begin and an end each.
  int begins = 0, ends = 0;
  for (const std::string& e : log_) {
    begins += e == "b begin";
    ends += e == "b end";
  }
  // Nine rows but eight runs: "release elsewhere" finds the button already normal and changes
  // nothing.
  EXPECT_EQ(begins, 8);
  EXPECT_EQ(ends, 8);
  // The cursor went to the other control and back without a step there, because its effects are
  // switched off.
  EXPECT_EQ(other->Steps, 0);
}

TEST_F(ZoomButtonTest, APressedButtonDrawsItsPictureShiftedByDownSizeInTheDownStyleDirection) {
  // The 60 x 60 picture is centred in 125 x 125: (125 - 60) / 2 = 32.5 gives 32, hence the box
  // (32, 32, 92, 92) from which every shift below is counted.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 2, 1.0f, 20, isCenter);
  EXPECT_EQ(b->DownSize(), 2);
  EXPECT_EQ(b->DownStyle(), isRightBottom);
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({32, 32, 92, 92}));
  // The same factor in every state: enter, press and release are one-step runs.
  Mouse(platform::MouseAction::Move, 60, 60);
  // A state change starts a run even when the factor stays the same. The order is fixed: the
  // control's enter event, the form's change event, then the two events of the run, which come
  // through the queue.
  EXPECT_EQ(log_, (EventLog{"b enter", "change b", "b begin", "b end"}));
  b->steps.clear();
  log_.clear();
  Mouse(platform::MouseAction::Press, 60, 60);
  EXPECT_EQ(b->steps.size(), 1u);
  EXPECT_EQ(log_, (EventLog{"b begin", "b end"}));
  // DownSize 2 towards right and bottom adds 2 to all four sides: 32 becomes 34 and 92 becomes 94.
  // The size stays 60 x 60.
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({34, 34, 94, 94}));
  desktop().InjectMouse(platform::MouseAction::Release, platform::MouseButton::Left, Screen(60, 60));
  Pump();
  // One step for the press and one for the release, counted since the clear above. The picture is
  // back where it was before the press.
  EXPECT_EQ(b->steps.size(), 2u);
  EXPECT_EQ(b->ButtonState(), lbOver);
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({32, 32, 92, 92}));

  // Each side named by the style moves the picture by `size` from (32, 32): isRight with 5 gives x
  // = 37 and leaves y, isBottomLeft with 1 gives (31, 33), and isCenter doesn't move it at all. A
  // negative size turns the direction round, so -4 towards right and bottom gives (28, 28).
  const struct {
    TImageState style;
    int size;
    platform::TRect drawn;
  } rows[] = {
      {isLeftTop, 3, {29, 29, 89, 89}}, {isTop, 3, {32, 29, 92, 89}},    {isRight, 5, {37, 32, 97, 92}},
      {isBottomLeft, 1, {31, 33, 91, 93}}, {isCenter, 7, {32, 32, 92, 92}}, {isRightBottom, -4, {28, 28, 88, 88}},
  };
  for (const auto& r : rows) {
    // Back to normal first: setting the state it already has starts nothing, so without this the
    // later call with lbDown would not be a press.
    b->SetButtonState(lbNormal);
    b->SetDownStyle(r.style);
    b->SetDownSize(r.size);
    b->SetButtonState(lbDown);
    Pump();
    EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text(r.drawn)) << ImageStateNames()[r.style] << " " << r.size;
  }
  // A pressed picture larger than the control is cut, never re-scaled.
  b->SetButtonState(lbNormal);
  // 32 + 50 = 82, and the picture would reach 82 + 60 = 142. Only the part up to 125 is drawn,
  // which leaves a box of 43 x 43.
  b->SetDownStyle(isRightBottom);
  b->SetDownSize(50);
  b->SetButtonState(lbDown);
  Pump();
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({82, 82, 125, 125}));
}

TEST_F(ZoomButtonTest, DownSizeAndDownStyleRestartOnlyOnAChange) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 2, 1.0f);
  // These three calls repeat the values the button already has (2, isRightBottom, lbNormal) and
  // must not paint.
  b->SetDownSize(2);
  b->SetDownStyle(isRightBottom);
  b->SetButtonState(lbNormal);
  EXPECT_TRUE(b->steps.empty());
  b->SetDownSize(3);
  b->SetDownStyle(isLeft);
  b->SetButtonState(lbOver);
  // Three real changes, three steps, without pumping: each setter paints the first step of its run
  // before it returns.
  EXPECT_EQ(b->steps.size(), 3u);
}

TEST_F(ZoomButtonTest, HitTestingWithPerPixelAlphaAndTheRightAndBottomEdges) {
  // Registered before the button and so lying under it. It gets the hits the button lets through
  // and those just outside the button.
  TTestControl* below = AddControl("below", {0, 0, 100, 100});
  const int picture = AddPicture(10, 10);
  imaging::TBitmap32* p = list_->GetBitmap(picture);
  imaging::test::SetPixelOf(*p, 2, 2, 0x00FFFFFFu);  // alpha 0
  imaging::test::SetPixelOf(*p, 3, 2, 0x01000000u);  // alpha 1
  // The button is 10 x 10 at (20, 20) and shows the 10 x 10 picture at factor 1 from its top left
  // corner, so form point (22, 22) is picture pixel (2, 2).
  TRecordingButton* b = MakeButton("b", {20, 20, 30, 30}, 2, 1.0f);
  // Nearest neighbour takes each drawn pixel from a single source pixel, so the alphas 0 and 1 are
  // not mixed with the opaque pixels around them.
  b->Effect()->SetInterpolationStyle(imaging::InterpolationModeNearestNeighbor);
  b->Effect()->SetImage(picture);
  Pump();
  // A single unit of alpha is enough for a hit. Left and top edges belong to the control, right
  // and bottom edges don't: 29 hits and 30 falls through. In the last row the layer is empty, and
  // then the whole rectangle hits in spite of EnableAlpha.
  const struct {
    const char* what;
    bool enableAlpha;
    bool enabled;
    int x, y;
    const char* hit;
  } rows[] = {
      {"alpha 0 with EnableAlpha", true, true, 22, 22, "below"},
      {"alpha 1 with EnableAlpha", true, true, 23, 22, "b"},
      {"alpha 0 without EnableAlpha", false, true, 22, 22, "b"},
      {"last column and row", true, true, 29, 29, "b"},
      {"right edge", true, true, 30, 25, "below"},
      {"bottom edge", true, true, 25, 30, "below"},
      {"left and top edges", true, true, 20, 20, "b"},
      {"disabled without a disabled picture", true, false, 22, 22, "b"},
  };
  for (const auto& r : rows) {
    b->SetEnableAlpha(r.enableAlpha);
    b->SetEnabled(r.enabled);
    // Both setters may ask for a new picture, so the queue is served before the hit test.
    Pump();
    TCustomLayerControl* hit = form_->ControlAtPoint({r.x, r.y});
    EXPECT_EQ(hit, r.hit == std::string("b") ? static_cast<TCustomLayerControl*>(b) : below) << r.what;
  }
  // The disabled button shows nothing.
  EXPECT_EQ(b->LayerBitmap().Width(), 0);
}

TEST_F(ZoomButtonTest, AOneStepRunPostsBeginThenEndAfterTheSetterReturned) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f);
  // Picture 2 instead of 0 while the factor stays 1.0: the restart has no distance to cover, so
  // its first step is also its last.
  b->Effect()->SetImage(2);  // same factor: not animated
  ASSERT_EQ(b->steps.size(), 1u);
  EXPECT_FALSE(b->steps[0].more);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(form_->EffectList()->Count(), 0);  // the run is gone before either event
  // Both events are still waiting in the queue although the run is no longer listed; they are
  // delivered here, begin before end.
  Pump();
  EXPECT_EQ(log_, (EventLog{"b begin", "b end"}));
}

TEST_F(ZoomButtonTest, ARestartDropsTheUnfinishedRunAndGoesOnFromWhereItStood) {
  // Four steps from 0.75 to 1.0 make 0.0625 a step, a value single precision holds exactly, so the
  // scales can be compared with plain decimals.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 0.75f, 4);
  b->Effect()->SetStretchNormal(1.0f);  // 0.8125 drawn at once
  desktop().PumpOne();                  // LM_REDRAW
  // Serving that one message did not step the run: it stands at 0.8125 with three steps to go when
  // the next setter replaces it.
  ASSERT_EQ(b->steps.size(), 1u);
  b->Effect()->SetStretchNormal(0.5f);  // from 0.8125 in 4 steps
  Pump();
  std::vector<float> scales;
  for (const auto& s : b->steps) scales.push_back(s.scale);
  // (0.5 - 0.8125) / 4 = -0.078125, exact in single precision.
  EXPECT_EQ(scales, (std::vector<float>{0.8125f, 0.734375f, 0.65625f, 0.578125f, 0.5f}));
  // Two begins, one end: the dropped run never ends.
  EXPECT_EQ(log_, (EventLog{"b begin", "b begin", "b end"}));
}

// Whether the first run is animated depends on the layer form's state at the moment of Loaded, so
// the two halves differ in the form and not in the button's settings.
TEST_F(ZoomButtonTest, TheFirstRunGrowsFromNothingOnlyWhenTheFormIsActive) {
  // Form active at Loaded: from 0 to 0.75 in 20 steps.
  TRecordingButton* a = MakeButton("a", {0, 0, 125, 125}, 0, 0.75f);
  EXPECT_EQ(a->Effect()->CurrentScale, 0.75f);
  // Built by hand because MakeButton pumps and then clears the steps of the first run, and those
  // are the steps looked at here.
  auto* grown = platform::NewComponent<TRecordingButton>(*host_);
  grown->SetBounds(0, 0, 125, 125);
  grown->SetImages(list_);
  grown->Effect()->SetEffectCountStep(20);
  grown->Effect()->SetStretchNormal(0.75f);
  grown->Effect()->SetImage(0);
  grown->SetLayerForm(form_);
  EXPECT_TRUE(grown->steps.empty()) << "no run before Loaded";
  grown->Loaded();
  Pump();
  ASSERT_EQ(grown->steps.size(), 20u);
  // The first step is 0.75 / 20 = 0.0375: the run starts at 0 and its first step is not painted at
  // 0.
  EXPECT_EQ(grown->steps.front().scale, 0x1.333334p-5f);  // 0.0375
  EXPECT_EQ(grown->steps.back().scale, 0.75f);

  // A layer form that is not active yet: the first step paints the factor at once.
  auto host = platform::MakeComponent<platform::TForm>(nullptr);
  // This form is not loaded and its host is not shown, so it isn't active when the button's Loaded
  // runs.
  auto* form = platform::NewComponent<TLayerForm>(*host);
  auto* once = platform::NewComponent<TRecordingButton>(*host);
  once->SetBounds(0, 0, 125, 125);
  once->SetImages(list_);
  once->Effect()->SetEffectCountStep(20);
  once->Effect()->SetStretchNormal(0.75f);
  once->Effect()->SetImage(0);
  once->SetLayerForm(form);
  once->Loaded();
  // Nothing is pumped before this check: the one step is painted inside Loaded.
  ASSERT_EQ(once->steps.size(), 1u);
  EXPECT_EQ(once->steps[0].scale, 0.75f);
  EXPECT_FALSE(once->steps[0].more);
  // (125 - 75) / 2 = 25 and (125 - 4) / 2 = 60.5, cut to 60.
  EXPECT_EQ(Text(once->steps[0].drawn), Text({25, 60, 100, 64}));  // 75 x 4 (4.5 to even) centred
  // The host goes while messages of that run can still be queued; the pump then serves the queue
  // with the controls already gone.
  host.reset();
  Pump();
}

TEST_F(ZoomButtonTest, RefusedValuesRaiseAndKeepTheOldValueWithoutARun) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 0.75f);
  // The single nearest to 0.01 is about 0.00999999978, a little below it, so it is refused as too
  // small. The smallest value these tests see accepted is 0.011.
  const float nearest001 = 0.01f;
  // NaN has a row of its own because every comparison with it is false: a setter that only asked
  // whether the value is less than 0.01 would let it through.
  const struct {
    const char* what;
    std::function<void(TStretchButton&)> set;
    const char* message;
  } rows[] = {
      {"EffectCountStep 0", [](TStretchButton& e) { e.SetEffectCountStep(0); }, "The value can not be less than 1"},
      {"StretchOver 0.01f", [=](TStretchButton& e) { e.SetStretchOver(nearest001); },
       "The value can not be less than 0.01"},
      {"StretchNormal 0", [](TStretchButton& e) { e.SetStretchNormal(0.0f); }, "The value can not be less than 0.01"},
      {"StretchDown -1", [](TStretchButton& e) { e.SetStretchDown(-1.0f); }, "The value can not be less than 0.01"},
      {"StretchNormal NaN", [](TStretchButton& e) { e.SetStretchNormal(std::numeric_limits<float>::quiet_NaN()); },
       "The value can not be less than 0.01"},
  };
  for (const auto& r : rows) {
    try {
      r.set(*b->Effect());
      // Reached only when the setter did not throw, so a value that is silently accepted counts as
      // a failure too.
      ADD_FAILURE() << r.what << ": no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), r.message) << r.what;
    }
  }
  TStretchButton& e = *b->Effect();
  EXPECT_EQ(e.EffectCountStep(), 20);
  EXPECT_EQ(e.StretchNormal(), 0.75f);
  EXPECT_EQ(e.StretchOver(), 0.75f);
  EXPECT_EQ(e.StretchDown(), 0.75f);
  // Pumping first makes sure that no refused setter left a run or an event in the queue.
  Pump();
  EXPECT_TRUE(b->steps.empty());
  EXPECT_TRUE(log_.empty());

  // Unchanged values and a new step count start nothing; 0.011 is accepted and restarts.
  e.SetStretchNormal(0.75f);
  // The step count is used by later runs only, so changing it from 20 to 5 paints nothing.
  e.SetEffectCountStep(5);
  EXPECT_TRUE(b->steps.empty());
  // The button is in the normal state, so the over factor isn't its target at present, yet
  // changing it restarts the run all the same.
  e.SetStretchOver(0.011f);
  EXPECT_EQ(e.StretchOver(), 0.011f);
  EXPECT_EQ(b->steps.size(), 1u);
}

TEST_F(ZoomButtonTest, NoPictureShowsNothingButStillRunsOneStepPerRestart) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f);
  // The layer must hold a picture now, or the empty sizes expected below would prove nothing.
  ASSERT_GT(b->LayerBitmap().Width(), 0);
  const struct {
    const char* what;
    std::function<void()> change;
  } rows[] = {
      {"an index past the list", [&] { b->Effect()->SetImage(list_->Images()->Count()); }},
      {"index -1", [&] { b->Effect()->SetImage(-1); }},
      {"no list", [&] {
         // The row before left the index at -1. A valid picture is put back and its events are
         // dropped, so that the log holds only the run started by taking the list away.
         b->Effect()->SetImage(0);
         Pump();
         log_.clear();
         b->SetImages(nullptr);
       }},
  };
  for (const auto& r : rows) {
    log_.clear();
    r.change();
    Pump();
    EXPECT_EQ(b->LayerBitmap().Width(), 0) << r.what;
    EXPECT_EQ(b->LayerBitmap().Height(), 0) << r.what;
    // A restart without a picture still goes through the scheduler, so code waiting for
    // OnEffectEnd is not left waiting.
    EXPECT_EQ(log_, (EventLog{"b begin", "b end"})) << r.what;
  }
  // A missing picture is an ordinary case, not an error worth a line in the log.
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
}

TEST_F(ZoomButtonTest, AListDestroyedUnderTheButtonEmptiesItsPicture) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f);
  b->SetImageState(isCenter);
  Pump();
  ASSERT_GT(b->LayerBitmap().Width(), 0);
  // The button holds a reference to the list but doesn't own it. When the list goes, the button
  // has to let go of it and paint once more, or it would keep showing a picture from a list that
  // no longer exists.
  Destroy(list_);
  list_ = nullptr;
  Pump();
  EXPECT_EQ(b->Images(), nullptr);
  EXPECT_EQ(b->LayerBitmap().Width(), 0);
  // Without a list the index is only stored; the restart finds no picture and leaves the layer
  // empty.
  b->Effect()->SetImage(1);  // still harmless
  Pump();
  EXPECT_EQ(b->LayerBitmap().Width(), 0);
}

TEST_F(ZoomButtonTest, AButtonWhoseLayerFormIsGoneKeepsItsPictureAndStartsNothing) {
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 0.75f);
  // Zero, as MakeButton clears the steps; the check at the end therefore means that not one step
  // was painted.
  const std::size_t before = b->steps.size();
  // The button is owned by the host and not by the layer form, so it survives and only loses its
  // LayerForm.
  Destroy(form_);
  form_ = nullptr;
  EXPECT_EQ(b->LayerForm(), nullptr);
  // Three changes that would each restart a button on a form. Without a form there is no list to
  // run them in, so they are only stored.
  b->Effect()->SetStretchNormal(1.0f);
  b->SetButtonState(lbDown);
  b->SetEnabled(false);
  Pump();
  EXPECT_EQ(b->steps.size(), before);
  EXPECT_EQ(b->Effect()->CurrentScale, 0.75f);
  // The picture painted before the form went: 100 x 6 at 0.75 is 75 x 4, since 4.5 rounds to the
  // even 4.
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({0, 0, 75, 4}));
}

TEST_F(ZoomButtonTest, ADisabledButtonShowsItsDisabledPictureAtTheLastTargetInOneStep) {
  const int disabled = AddPicture(40, 40);
  // At rest at 0.5 with picture 0, which is 100 x 6; the disabled picture is 40 x 40, so the drawn
  // box tells which of the two was painted.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 0.5f);
  b->Effect()->SetImageDisabled(disabled);  // a restart of one step
  Pump();
  b->steps.clear();
  // This setter paints step 1 of 20 at once, at 0.525.
  b->Effect()->SetStretchNormal(1.0f);  // a run of 20 steps towards 1.0 ...
  b->SetEnabled(false);                 // ... replaced at once
  Pump();
  // One step of the zoom and one step of the disabled picture; the other 19 steps of the zoom
  // never come.
  ASSERT_EQ(b->steps.size(), 2u);
  EXPECT_FALSE(b->steps[1].more);
  // The target stays where the enabled run was going.
  EXPECT_EQ(b->Effect()->TargetScale, 1.0f);
  // 40 x 40 is the disabled picture at 1.0, the target of the dropped run, and not at 0.525, where
  // that run stood.
  EXPECT_EQ(Text(b->steps[1].drawn), Text({0, 0, 40, 40}));
  // Enabled again: the zoom goes on from 1.0 towards the state's target.
  b->Effect()->SetStretchNormal(0.5f);
  // While the button is disabled a new normal factor costs one step and starts no zoom.
  EXPECT_EQ(b->steps.size(), 3u);
  b->SetEnabled(true);
  Pump();
  EXPECT_EQ(b->steps.back().scale, 0.5f);
  // Three steps so far and 20 more from 1.0 down to 0.5, each 0.025 smaller than the one before.
  EXPECT_EQ(b->steps.size(), 3u + 20u);
}

TEST_F(ZoomButtonTest, ScaledSizeRoundsHalfToEvenAndScalesTheChosenSides) {
  // ScaledSize is called without a button, so these rows test only the rounding and the choice of
  // sides.
  const struct {
    int w, h;
    float scale;
    TStretchDirection direction;
    int dw, dh;
  } rows[] = {
      {128, 128, 0.5f, sdVertically, 128, 64},
      {128, 128, 0.5f, sdHorizontally, 64, 128},
      {128, 128, 0.5f, sdCenter, 64, 64},
      {6, 10, 0.75f, sdCenter, 4, 8},      // 4.5 and 7.5 to even
      {5, 3, 0.5f, sdCenter, 2, 2},        // 2.5 and 1.5 to even
      {100, 100, 0.625f, sdCenter, 62, 62},  // 62.5
      {1, 1, 0.25f, sdCenter, 0, 0},
      {128, 96, 1.5f, static_cast<TStretchDirection>(7), 192, 144},  // an unknown direction scales both
      {100, 6, 0x1.ecccccp-1f, sdCenter, 96, 6},  // 96.2499976, 5.77
  };
  for (const auto& r : rows) {
    const platform::TPoint size = TCustomStretchButtonLayerControl::ScaledSize(r.w, r.h, r.scale, r.direction);
    EXPECT_EQ(size.X, r.dw) << r.w << "x" << r.h << " at " << r.scale;
    EXPECT_EQ(size.Y, r.dh) << r.w << "x" << r.h << " at " << r.scale;
  }
  // Both products lie far outside the range of int, where C++ leaves the conversion undefined, so
  // the function has to raise before it converts.
  for (float bad : {std::numeric_limits<float>::infinity(), 1e30f}) {
    EXPECT_THROW(TCustomStretchButtonLayerControl::ScaledSize(100, 100, bad, sdCenter), platform::Exception) << bad;
  }
}

TEST_F(ZoomButtonTest, AHugeFactorIsLoggedByTheStepAndTheRunStillEnds) {
  // With one step per run the failing step is also the last, so exactly one line is expected.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f, 1);
  // The setter accepts the factor, since it is above the lower limit; the failure comes later,
  // when the step works out the size 100 x 1e30.
  b->Effect()->SetStretchNormal(1e30f);
  Pump();
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tTCustomStretchButtonLayerControl.DoPaintEffect Scaled size out of range"),
            std::string::npos)
      << lines[0];
  // The error stays inside the step: it doesn't reach the caller of the setter, and the run still
  // gives both its events.
  EXPECT_EQ(log_, (EventLog{"b begin", "b end"}));
  EXPECT_EQ(Text(Drawn(b->LayerBitmap())), Text({0, 0, 100, 6}));  // the last good picture stays
}

TEST_F(ZoomButtonTest, ZoomsThatFailAreOneLineOfTheLogWhateverTheirFactors) {
  // Each run fails at a factor of its own (where it starts and where it goes); a message per
  // factor would make the log grow with every hover of such a button.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f, 20);
  // The log is the process's: what an earlier test left last must not hide the first line.
  imaging::CustomLog().AddMessage("before the zooms");
  // Counted again after that message, so it isn't taken for a line of the zooms.
  logged_ = imaging::CustomLog().Lines().size();
  // Even the first of 20 steps, about 5e28, is far out of range, so all steps of all four runs
  // fail. The message names the side of 100 pixels and not the factor, so it is the same text each
  // time and the log keeps one line of it.
  for (float factor : {1e30f, 3e30f, 1e30f, 2e31f}) {
    b->Effect()->SetStretchNormal(factor);
    Pump();
  }
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tTCustomStretchButtonLayerControl.DoPaintEffect Scaled size out of range: a side of 100 pixels"),
            std::string::npos)
      << lines[0];
}

TEST_F(ZoomButtonTest, EveryStepScalesWithTheButtonsInterpolationStyle) {
  const int picture = AddPicture(16, 16);
  // The button is 40 x 40 so that the 16 x 16 picture at the larger factor, 32 x 32, is not cut.
  // One step per run means that only the target size is painted.
  TRecordingButton* b = MakeButton("b", {0, 0, 40, 40}, picture, 1.0f, 1);
  for (imaging::TInterpolationStyle style :
       {imaging::InterpolationModeNearestNeighbor, imaging::isInterpolationModeHighQualityBicubic,
        imaging::InterpolationModeBilinear, imaging::isInterpolationModeInvalid}) {
    b->Effect()->SetInterpolationStyle(style);
    // Alternates between 2.0 and 1.5, so the factor differs in every round and each style is
    // checked on a freshly scaled picture.
    b->Effect()->SetStretchNormal(b->Effect()->StretchNormal() == 2.0f ? 1.5f : 2.0f);
    Pump();
    const float scale = b->Effect()->CurrentScale;
    // Exact for both factors: 16 x 2.0 = 32 and 16 x 1.5 = 24.
    const int side = static_cast<int>(16 * scale);
    imaging::TBitmap32 expected;
    // The same source, side and style are scaled directly, and the layer may differ from that by
    // at most 1 per pixel as Distance measures it. The picture sits at the top left of the layer,
    // so x and y are the same in both.
    ASSERT_TRUE(imaging::StretchBitmap32(*list_->GetBitmap(picture), expected, side, side, style));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        ASSERT_LE(imaging::test::Distance(PixelOf(b->LayerBitmap(), x, y), PixelOf(expected, x, y)), 1)
            << imaging::InterpolationStyleNames()[style] << " at " << x << "," << y;
  }
}

TEST_F(ZoomButtonTest, AssignCopiesTheSettingsButNotDirectionImageOrCurrentScale) {
  TRecordingButton* a = MakeButton("a", {0, 0, 125, 125}, 0, 0.75f, 7);
  // This button differs from the source in picture, step count and factors, so a value that was
  // copied can be told from one that was kept.
  TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 2, 1.0f, 20);
  TStretchButton& src = *a->Effect();
  src.SetStretchDirection(sdVertically);
  src.SetStretchOver(1.25f);
  src.SetStretchDown(1.5f);
  src.SetImageDisabled(1);
  src.SetInterpolationStyle(imaging::InterpolationModeBilinear);
  // Plain fields, unlike the setters above: writing them starts nothing.
  src.StartScale = 0.3f;
  src.TargetScale = 0.4f;
  src.Animated = true;
  src.ImageIndex = 9;
  Pump();
  b->steps.clear();
  // Taken just before Assign, so the check below shows that the scale being painted is kept while
  // the end points around it are replaced.
  const float current = b->Effect()->CurrentScale;
  b->Effect()->Assign(&src);
  const TStretchButton& e = *b->Effect();
  EXPECT_EQ(e.EffectCountStep(), 7);
  EXPECT_EQ(e.StretchNormal(), 0.75f);
  EXPECT_EQ(e.StretchOver(), 1.25f);
  EXPECT_EQ(e.StretchDown(), 1.5f);
  EXPECT_EQ(e.ImageDisabled(), 1);
  EXPECT_EQ(e.InterpolationStyle(), imaging::InterpolationModeBilinear);
  EXPECT_EQ(e.StartScale, 0.3f);
  EXPECT_EQ(e.TargetScale, 0.4f);
  EXPECT_TRUE(e.Animated);
  EXPECT_EQ(e.ImageIndex, 9);
  // These three must still be the target's own values: its default direction, picture 2 and its
  // own scale.
  EXPECT_EQ(e.StretchDirection(), sdCenter);
  EXPECT_EQ(e.Image(), 2);
  EXPECT_EQ(e.CurrentScale, current);
  EXPECT_TRUE(b->steps.empty()) << "no restart";
}

// A control destroyed from one of its own events: nothing of it is used afterwards, its runs
// are gone and the form forgets it.
TEST_F(ZoomButtonTest, AButtonDestroyedFromItsOwnEvents) {
  // `arm` installs a handler that destroys the button, and `act` does what makes the event fire.
  // The first row needs no act, because its event is already on the way when arm returns.
  const struct {
    const char* what;
    std::function<void(TRecordingButton*, std::function<void()>)> arm;
    std::function<void()> act;
  } rows[] = {
      {"OnEffectBegin of a long run",
       [](TRecordingButton* b, std::function<void()> kill) {
         b->OnEffectBegin = platform::TNotifyEvent([kill](platform::TObject*) { kill(); });
         // A run of 20 steps, so when the begin event is delivered most of it is still to come and
         // has to vanish with the button.
         b->Effect()->SetStretchNormal(0.5f);
       },
       [] {}},
      {"OnMouseEnter",
       [](TRecordingButton* b, std::function<void()> kill) {
         b->OnMouseEnter = platform::TNotifyEvent([kill](platform::TObject*) { kill(); });
       },
       [this] { Mouse(platform::MouseAction::Move, 10, 3); }},
      {"OnMouseDown",
       [](TRecordingButton* b, std::function<void()> kill) {
         b->OnMouseDown = platform::TMouseEvent(
             [kill](platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) { kill(); });
       },
       [this] { Mouse(platform::MouseAction::Press, 10, 3); }},
      {"OnMouseUp",
       [](TRecordingButton* b, std::function<void()> kill) {
         b->OnMouseUp = platform::TMouseEvent(
             [kill](platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) { kill(); });
       },
       [this] {
         Mouse(platform::MouseAction::Press, 10, 3);
         Mouse(platform::MouseAction::Release, 10, 3);
       }},
      {"OnMouseLeave",
       [](TRecordingButton* b, std::function<void()> kill) {
         b->OnMouseLeave = platform::TNotifyEvent([kill](platform::TObject*) { kill(); });
       },
       [this] {
         Mouse(platform::MouseAction::Move, 10, 3);
         // The leave event needs an enter first, and this point lies on the other control, so the
         // button is destroyed in the middle of the change from one current control to another.
         Mouse(platform::MouseAction::Move, 250, 350);
       }},
  };
  TTestControl* other = AddControl("other", {200, 300, 300, 400});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The row before may have left the cursor at (10, 3). A new button made there could be entered
    // before its handler is in place.
    Mouse(platform::MouseAction::Move, 250, 350);  // the mouse on the other control
    TRecordingButton* b = MakeButton("b", {0, 0, 125, 125}, 0, 1.0f);
    bool destroyed = false;
    r.arm(b, [this, b, &destroyed] {
      if (destroyed) return;
      // Set before Destroy, because the handler that is running belongs to the button being
      // destroyed; nothing is done after the call. The flag is a local of the loop and outlives
      // the button.
      destroyed = true;
      Destroy(b);
    });
    Pump();
    r.act();
    Pump();
    EXPECT_TRUE(destroyed);
    // From here on b is only an address to look for: it must not be the current control, have a
    // listed run or be held by a link.
    EXPECT_NE(form_->CurrentControl(), static_cast<TCustomLayerControl*>(b));
    EXPECT_FALSE(form_->EffectList()->HasEffect(b));
    for (TLayerFormLink* link : form_->Links()) EXPECT_NE(link->Control, static_cast<TCustomLayerControl*>(b));
    // The form goes on working.
    Mouse(platform::MouseAction::Move, 250, 350);
    // Shows that finding the current control still works after a control vanished in the middle of
    // an event.
    EXPECT_EQ(form_->CurrentControl(), other);
  }
}

// A host form whose handlers the stored form names.
class THostForm : public platform::TForm {
 public:
  // The handlers are registered under the names the stored text uses, which lets the reader turn
  // "ButtonEffectEnd" into a method of this form and the writer turn it back. The local static is
  // built once, at the first call.
  static const platform::ClassInfo& StaticClass() {
    static const platform::ClassInfo info = platform::ClassBuilder<THostForm>("THostForm", &platform::TForm::StaticClass())
                                                .Method("ButtonEffectEnd", &THostForm::ButtonEffectEnd)
                                                .Method("ButtonMouseUp", &THostForm::ButtonMouseUp)
                                                .Build();
    return info;
  }
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using platform::TForm::TForm;
  void ButtonEffectEnd(platform::TObject*) { ++ends; }
  // Does nothing: only the binding of its name is tested, in both directions.
  void ButtonMouseUp(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) {}
  int ends = 0;
};

// Doesn't call MakeLayerForm; each test makes its own THostForm and fills it from text.
class ZoomButtonStoredTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    // The reader creates objects from the class names in the text, so the layer, list and menu
    // classes have to be registered before the first read.
    RegisterLayerClasses();
    imaging::RegisterImagingClasses();
    platform::RegisterMenuClasses();
  }
};

TEST_F(ZoomButtonStoredTest, AFormHoldingAZoomButtonReadAndWrittenBackGivesTheSameText) {
  // The text must match what the writer gives character for character, including the order of the
  // properties. Button1 refers to LayerForm1, List1 and PopupMenu1, which stand further down, so
  // these references can only be bound once the later objects exist. 0.699999988079071 is the
  // single 0.7f written with 15 digits, which reads back as the same single.
  const std::string text =
      "object Host: THostForm\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  ClientWidth = 320\n"
      "  ClientHeight = 240\n"
      "  BorderStyle = bsNone\n"
      "  Caption = ''\n"
      "  object Button1: TStretchButtonLayerControl\n"
      "    Tag = 3\n"
      "    Left = 13\n"
      "    Top = 217\n"
      "    Width = 125\n"
      "    Height = 125\n"
      "    AlphaValue = 200\n"
      "    LayerForm = LayerForm1\n"
      "    DownSize = 3\n"
      "    DownStyle = isBottom\n"
      "    Effect.EffectCountStep = 20\n"
      "    Effect.StretchDirection = sdVertically\n"
      "    Effect.StretchDown = 1.0\n"
      "    Effect.StretchNormal = 0.699999988079071\n"
      "    Effect.StretchOver = 1.25\n"
      "    Effect.Image = 0\n"
      "    Effect.ImageDisabled = -1\n"
      "    Effect.InterpolationStyle = InterpolationModeNearestNeighbor\n"
      "    DraggAble = False\n"
      "    EnableAlpha = True\n"
      "    Images = List1\n"
      "    ImageState = isLeft\n"
      "    OnEffectEnd = ButtonEffectEnd\n"
      "    OnMouseUp = ButtonMouseUp\n"
      "    PopupMenu = PopupMenu1\n"
      "    Visible = False\n"
      "  end\n"
      "  object LayerForm1: TLayerForm\n"
      "    AlphaValue = 255\n"
      "    Hint = ''\n"
      "    IconVisible = False\n"
      "    ImageMinimize = -1\n"
      "    Magnetic = False\n"
      "    MagneticSize = 10\n"
      "  end\n"
      "  object List1: TBitmaps32List\n"
      "    Images = <>\n"
      "  end\n"
      "  object PopupMenu1: TPopupMenu\n"
      "  end\n"
      "end\n";
  auto host = platform::MakeComponent<THostForm>(nullptr);
  platform::ReadComponentText(*host, text);
  auto* b = dynamic_cast<TStretchButtonLayerControl*>(host->FindComponent("Button1"));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsLoaded());
  // The three references name objects that come after the button in the text; equal pointers show
  // that each was bound to the right one.
  EXPECT_EQ(b->LayerForm(), host->FindComponent("LayerForm1"));
  EXPECT_EQ(b->Images(), host->FindComponent("List1"));
  EXPECT_EQ(b->PopupMenu(), host->FindComponent("PopupMenu1"));
  EXPECT_EQ(b->Effect()->StretchNormal(), 0.7f);
  EXPECT_EQ(b->Effect()->InterpolationStyle(), imaging::InterpolationModeNearestNeighbor);
  EXPECT_EQ(b->DownStyle(), isBottom);
  EXPECT_EQ(b->ImageState(), isLeft);
  EXPECT_FALSE(b->Visible());
  // Written before the queue is served, so the first run's events are still waiting; nothing of
  // that run shows in the text.
  EXPECT_EQ(platform::WriteComponentText(*host), text);
  Pump();
  // The list is empty, so index 0 finds no picture, and the run still ends with one call of the
  // handler.
  EXPECT_EQ(host->ends, 1) << "the first run ends through the stored handler";
}

TEST_F(ZoomButtonStoredTest, DefaultsAreLeftOutButEveryEffectSettingIsStored) {
  auto host = platform::MakeComponent<THostForm>(nullptr);
  platform::ReadComponentText(*host, "object Host: THostForm\n  object Button1: TStretchButtonLayerControl\n  end\nend\n");
  const std::string written = platform::WriteComponentText(*host);
  // Compared from the button onwards, so the host's own properties play no part. The eight effect
  // settings, DraggAble and EnableAlpha are written even at their defaults, while Tag, DownSize,
  // DownStyle, ImageState and the others disappear.
  EXPECT_EQ(written.substr(written.find("  object Button1")),
            "  object Button1: TStretchButtonLayerControl\n"
            "    Left = 0\n"
            "    Top = 0\n"
            "    Width = 0\n"
            "    Height = 0\n"
            "    Effect.EffectCountStep = 1\n"
            "    Effect.StretchDirection = sdCenter\n"
            "    Effect.StretchDown = 1.0\n"
            "    Effect.StretchNormal = 1.0\n"
            "    Effect.StretchOver = 1.0\n"
            "    Effect.Image = -1\n"
            "    Effect.ImageDisabled = -1\n"
            "    Effect.InterpolationStyle = isInterpolationModeHighQualityBicubic\n"
            "    DraggAble = False\n"
            "    EnableAlpha = False\n"
            "  end\n"
            "end\n");
}

TEST_F(ZoomButtonStoredTest, BadValuesGiveAReadErrorNamingTheProperty) {
  // The rows cover names that don't exist, numbers where a name is expected, quoted text for a
  // number, and values one past the range: 256 for a step count held in a byte and 2147483648 for
  // a signed 32-bit index.
  const struct {
    const char* line;
    const char* property;
  } rows[] = {
      {"Effect.InterpolationStyle = isInterpolationModeSharpest", "InterpolationStyle"},
      {"Effect.InterpolationStyle = 9", "InterpolationStyle"},
      {"Effect.StretchDirection = sdDiagonally", "StretchDirection"},
      {"Effect.EffectCountStep = 256", "EffectCountStep"},
      {"ImageState = isMiddle", "ImageState"},
      {"DownStyle = 5", "DownStyle"},
      {"Effect.StretchOver = 'big'", "StretchOver"},
      {"Effect.Image = 2147483648", "Image"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // A new host for every row, because a failed read can leave a partly built button behind.
    auto host = platform::MakeComponent<THostForm>(nullptr);
    try {
      // A valid property comes first, so the reader has already accepted the class and one effect
      // setting when it meets the bad line.
      platform::ReadComponentText(*host, std::string("object Host: THostForm\n  object Button1: TStretchButtonLayerControl\n"
                                                     "    Effect.StretchOver = 1.5\n    ") +
                                             r.line + "\n  end\nend\n");
      ADD_FAILURE() << "read without error";
    } catch (const platform::EReadError& e) {
      // Only the property's name is looked for, so the rest of the wording can change without
      // breaking the test.
      EXPECT_NE(std::string(e.what()).find(r.property), std::string::npos) << e.what();
    }
  }
  // A refused factor is the button's own error, with its message.
  auto host = platform::MakeComponent<THostForm>(nullptr);
  // 0.01 is refused from the text too, since as a single it lies just below the limit. The catch
  // takes any standard exception and checks only that the button's own message comes through.
  try {
    platform::ReadComponentText(*host, "object Host: THostForm\n  object Button1: TStretchButtonLayerControl\n"
                                       "    Effect.StretchOver = 0.01\n  end\nend\n");
    ADD_FAILURE() << "read without error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("The value can not be less than 0.01"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace layers_test
