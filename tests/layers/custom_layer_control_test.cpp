// The part of the layer control base the framework relies on: followers, painting,
// registration.
#include <gtest/gtest.h>

#include "layer_test_support.h"
#include "platform/runtime/errors.h"

namespace layers_test {
namespace {

using namespace layers;

class CustomLayerControlTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm({100, 100, 200, 200});
  }
};

TEST_F(CustomLayerControlTest, FollowersRestartWithEveryStepAndLetGoOfADestroyedLeader) {
  TTestControl* leader = AddControl("leader", {0, 0, 10, 10});
  TTestControl* f1 = AddControl("f1", {0, 0, 10, 10});
  TTestControl* f2 = AddControl("f2", {0, 0, 10, 10});
  try {
    leader->SetLinkedControl(leader);
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Only not Self");
  }
  EXPECT_EQ(leader->LinkedControl(), nullptr);
  f1->SetLinkedControl(leader);
  f2->SetLinkedControl(leader);
  ASSERT_EQ(leader->Links().size(), 2u);
  EXPECT_EQ(f1->ControlLink().Target, leader);
  for (TTestControl* c : {leader, f1, f2}) {
    c->Effects = true;
    c->StepsPerRun = 1;
  }
  leader->StartEffect();
  Pump();
  EXPECT_EQ(leader->Steps, 1);
  EXPECT_EQ(f1->Steps, 1);
  EXPECT_EQ(f2->Steps, 1);

  Destroy(leader);
  EXPECT_EQ(f1->LinkedControl(), nullptr);
  EXPECT_EQ(f2->LinkedControl(), nullptr);
  EXPECT_EQ(f1->ControlLink().Target, nullptr);
  // A follower that goes leaves its leader's list.
  f2->SetLinkedControl(f1);
  Destroy(f2);
  EXPECT_TRUE(f1->Links().empty());
}

TEST_F(CustomLayerControlTest, PaintStretchesAPictureOfAnotherSizeAndSkipsAnEmptyOne) {
  TTestControl* c = AddControl("c", {10, 10, 50, 50});
  c->LayerBitmap().SetSize(4, 4);
  imaging::FillColorA32(c->LayerBitmap(), platform::clWhite, 255);
  TTestControl* empty = AddControl("empty", {0, 0, 100, 100});
  empty->LayerBitmap().SetSize(0, 0);
  form_->RequestRedraw();
  Pump();
  EXPECT_EQ(FramePixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(49, 49), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(50, 50), 0u);
  EXPECT_EQ(FramePixel(5, 5), 0u);
}

TEST_F(CustomLayerControlTest, SettingAlphaToItsValueAsksForNoFrame) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  Pump();
  c->SetAlphaValue(255);
  EXPECT_EQ(Waiting(LM_REDRAW), 0);
  c->SetAlphaValue(254);
  EXPECT_EQ(Waiting(LM_REDRAW), 1);
}

}  // namespace
}  // namespace layers_test
