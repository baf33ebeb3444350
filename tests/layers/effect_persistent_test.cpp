// The base of the controls' effect settings.
#include <gtest/gtest.h>

#include "layer_test_support.h"
#include "layers/effect_persistent.h"
#include "platform/runtime/errors.h"

namespace layers_test {
namespace {

using namespace layers;

class EffectPersistentTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm();
  }
};

TEST_F(EffectPersistentTest, NeedsItsControlAndStartsEmpty) {
  try {
    // The constructor throws on a null parent, so no settings object can exist without its
    // control.
    TEffectPersistent orphan(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Parent must be not nil");
  }
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  TEffectPersistent settings(c);
  EXPECT_EQ(settings.Parent(), c);
  EXPECT_FALSE(settings.Animated);
  EXPECT_EQ(settings.ImageIndex, -1);
  EXPECT_EQ(settings.OldPicture().Width(), 0);
  EXPECT_EQ(settings.NewPicture().Height(), 0);
}

TEST_F(EffectPersistentTest, AssignTakesTheRunFieldsOfItsKindOnly) {
  TTestControl* a = AddControl("a", {0, 0, 10, 10});
  TTestControl* b = AddControl("b", {0, 0, 10, 10});
  // The two objects get different controls so that the test can tell a copied Parent from a kept
  // one.
  TEffectPersistent source(a), dest(b);
  source.Animated = true;
  source.ImageIndex = 4;
  // Gives the source a picture of a size that would be noticed if Assign copied it.
  source.NewPicture().SetSize(3, 3);
  dest.Assign(&source);
  EXPECT_TRUE(dest.Animated);
  EXPECT_EQ(dest.ImageIndex, 4);
  EXPECT_EQ(dest.Parent(), b);
  EXPECT_EQ(dest.NewPicture().Width(), 0);  // the pictures are the run's, not settings
  // Other sources, null included, are ignored without an error.
  imaging::TBitmap32 other;
  // A bitmap is an object of another class, so Assign has to check the kind of its source before
  // reading any fields.
  dest.Assign(&other);
  dest.Assign(nullptr);
  // The earlier values survive both calls: an ignored source does not reset them to false and -1.
  EXPECT_TRUE(dest.Animated);
  EXPECT_EQ(dest.ImageIndex, 4);
}

}  // namespace
}  // namespace layers_test
