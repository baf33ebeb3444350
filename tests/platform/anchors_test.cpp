// Anchors and alignment: where a control goes when its parent's client area changes size,
// alone and in a dialog that the user resizes.
#include "platform/components/anchors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

std::string Text(const TRect& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

TEST(AnchoredBoundsTest, EachAnchorSetFollowsTheParentsEdges) {
  // A 100 x 50 control at (10, 20) in a 400 x 300 parent.
  const TAnchorOrigin origin{{10, 20, 100, 50}, 400, 300};
  constexpr TAnchors L = AnchorBit(akLeft), T = AnchorBit(akTop), R = AnchorBit(akRight), B = AnchorBit(akBottom);
  const struct {
    const char* name;
    TAnchors anchors;
    int width, height;
    TRect expected;
  } cases[] = {
      {"left, top: stays", L | T, 500, 350, {10, 20, 110, 70}},
      {"left, top, right: stretches", L | T | R, 500, 350, {10, 20, 210, 70}},
      {"right, bottom: moves", R | B, 500, 350, {110, 70, 210, 120}},
      {"all four: stretches both ways", L | T | R | B, 500, 350, {10, 20, 210, 120}},
      {"top, right, bottom", T | R | B, 500, 350, {110, 20, 210, 120}},
      // Centre 60 of 400 -> 75 of 500; centre 45 of 300 -> 52.5 of 350, rounded away from 0.
      {"no horizontal anchor: centre keeps its share", T, 500, 350, {25, 20, 125, 70}},
      {"no anchor at all", 0, 500, 350, {25, 28, 125, 78}},
      {"stretched below nothing stays at 0", L | T | R | B, 50, 40, {10, 20, 10, 20}},
      {"shrinking moves a right-anchored control left", R | B, 300, 200, {10 - 100, 20 - 100, 10, -30}},
      {"the same size changes nothing", 0, 400, 300, {10, 20, 110, 70}},
  };
  for (const auto& c : cases) {
    const TRect got = AnchoredBounds(origin, c.anchors, c.width, c.height).Edges();
    EXPECT_EQ(got, c.expected) << c.name << ": " << Text(got) << " (expected " << Text(c.expected) << ")";
  }
}

using DialogResizeTest = DialogFixture;

// Every control of the dialog, where it stands at the stored 400 x 300 and once the user has
// made the client area 500 x 350.
struct Placement {
  const char* name;
  TRect stored;
  TRect grown;
};
const Placement kPlacements[] = {
    {"Panel1", {0, 0, 400, 49}, {0, 0, 500, 49}},  // aligned to the top over the whole width
    {"Label10", {16, 12, 152, 30}, {16, 12, 152, 30}},  // in the panel, anchored left and top
    {"ScrollBox1", {8, 56, 208, 206}, {8, 56, 308, 256}},
    {"Image1", {0, 0, 100, 80}, {0, 0, 100, 80}},  // in the scroll box
    {"ListBox1", {216, 56, 392, 206}, {316, 56, 492, 256}},
    {"Edit1", {8, 216, 208, 237}, {8, 216, 308, 237}},
    {"ComboBox1", {216, 216, 392, 237}, {216, 216, 392, 237}},
    {"Label1", {8, 240, 8, 253}, {8, 290, 8, 303}},
    {"Bevel1", {8, 258, 392, 261}, {8, 308, 492, 311}},
    {"SpeedButton3", {8, 268, 88, 293}, {8, 268, 88, 293}},
    {"BitBtn1", {236, 268, 311, 293}, {336, 318, 411, 343}},
    {"BitBtn2", {317, 268, 392, 293}, {417, 318, 492, 343}},
};

TEST_F(DialogResizeTest, ResizingTheDialogMovesAndStretchesItsControlsByTheirAnchors) {
  dialog_->Show();
  const TRect b{dialog_->Left(), dialog_->Top(), dialog_->Left() + 500, dialog_->Top() + 350};
  ASSERT_TRUE(desktop().UserResize(dialog_->Handle(), b));
  EXPECT_EQ(dialog_->ClientWidth(), 400) << "the new size arrives through the queue";
  Pump();
  ASSERT_EQ(dialog_->ClientWidth(), 500);
  for (const Placement& p : kPlacements) {
    auto* c = dynamic_cast<TWinControl*>(dialog_->FindComponent(p.name));
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->BoundsRect(), p.grown) << p.name << ": " << Text(c->BoundsRect());
    EXPECT_EQ(Native(c).Shown.Bounds, p.grown) << p.name << " on the desktop";
  }
  // Smaller than designed, then back: every control is where it was stored.
  ASSERT_TRUE(desktop().UserResize(dialog_->Handle(), {b.Left, b.Top, b.Left + 150, b.Top + 100}));
  Pump();
  EXPECT_EQ(dialog_->ScrollBox1->Width(), 0);
  EXPECT_EQ(dialog_->ListBox1->Height(), 0);
  dialog_->SetBounds(b.Left, b.Top, 400, 300);  // the program's own resize does the same
  for (const Placement& p : kPlacements) {
    auto* c = dynamic_cast<TWinControl*>(dialog_->FindComponent(p.name));
    EXPECT_EQ(c->BoundsRect(), p.stored) << p.name << ": " << Text(c->BoundsRect());
  }
}

TEST_F(DialogResizeTest, TheAnchorsStartFromWhereTheProgramLastPutTheControl) {
  dialog_->SetBounds(0, 0, 400, 300);
  // Moved by the program at 400 x 300: it keeps 100 pixels to the right edge from now on.
  dialog_->BitBtn1->SetLeft(225);
  dialog_->SetBounds(0, 0, 450, 300);
  EXPECT_EQ(dialog_->BitBtn1->Left(), 275);
  // Anchors set anew start from the place and size of this moment.
  dialog_->ComboBox1->SetAnchors(AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight));
  dialog_->SetBounds(0, 0, 470, 300);
  EXPECT_EQ(dialog_->ComboBox1->BoundsRect(), (TRect{216, 216, 412, 237}));
  // An aligned control that changes its own height moves what is aligned below it.
  auto* second = NewComponent<TPanel>(*dialog_);
  second->SetAlign(alTop);
  EXPECT_EQ(second->BoundsRect(), (TRect{0, 49, 470, 90}));
  dialog_->Panel1->SetHeight(60);
  EXPECT_EQ(second->Top(), 60);
  dialog_->Panel1->SetVisible(false);
  EXPECT_EQ(second->Top(), 0);
}

TEST_F(DialogResizeTest, OnlyWindowsWithAFrameCanBeResizedByTheUser) {
  dialog_->Show();
  EXPECT_FALSE(desktop().UserResize(main_->Handle(), {0, 0, 300, 300})) << "frameless";
  dialog_->Hide();
  EXPECT_FALSE(desktop().UserResize(dialog_->Handle(), {0, 0, 300, 300})) << "hidden";
  EXPECT_EQ(Pump(), 0);
}

}  // namespace
}  // namespace dialog_test
