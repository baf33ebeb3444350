// The part of the layer control base the framework relies on: followers, painting,
// registration.
#include <gtest/gtest.h>

#include "imaging/bitmaps32_list.h"
#include "layer_test_support.h"
#include "platform/components/popup_menu.h"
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
  // Linking a control to itself has to throw before anything is stored, which the null link after
  // the catch confirms.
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
  // Effects are switched on after the links are made and a run lasts one step, so the counts below
  // come from the leader's run alone.
  for (TTestControl* c : {leader, f1, f2}) {
    c->Effects = true;
    c->StepsPerRun = 1;
  }
  // Just the leader is started; the followers reach their one step through their links to it.
  leader->StartEffect();
  Pump();
  EXPECT_EQ(leader->Steps, 1);
  EXPECT_EQ(f1->Steps, 1);
  EXPECT_EQ(f2->Steps, 1);

  Destroy(leader);
  // Both the property and the link behind it must be cleared, or a follower would keep a pointer
  // to the freed leader.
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
  // The 4 by 4 picture has to be stretched tenfold to fill the control, which covers 10 to 50 in
  // both directions.
  c->LayerBitmap().SetSize(4, 4);
  imaging::FillColorA32(c->LayerBitmap(), platform::clWhite, 255);
  TTestControl* empty = AddControl("empty", {0, 0, 100, 100});
  empty->LayerBitmap().SetSize(0, 0);
  form_->RequestRedraw();
  Pump();
  EXPECT_EQ(FramePixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(49, 49), 0xFFFFFFFFu);
  // The right and bottom edges are exclusive: pixel 49 is painted and pixel 50 is not.
  EXPECT_EQ(FramePixel(50, 50), 0u);
  // This point lies in the empty control alone, so it shows that a picture without pixels leaves
  // the frame as it was.
  EXPECT_EQ(FramePixel(5, 5), 0u);
}

TEST_F(CustomLayerControlTest, SettingAlphaToItsValueAsksForNoFrame) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  // Emptying the queue first makes the redraw counts below belong to SetAlphaValue and not to
  // adding the control.
  Pump();
  c->SetAlphaValue(255);
  EXPECT_EQ(Waiting(LM_REDRAW), 0);
  c->SetAlphaValue(254);
  EXPECT_EQ(Waiting(LM_REDRAW), 1);
}


// Counts the runs a control is asked to start.
class TStartCounter : public TTestControl {
 public:
  using TTestControl::TTestControl;
  // Counts the calls, whether or not the base class goes on to animate; these tests leave Effects
  // alone.
  int Starts = 0;
  void StartEffect() override {
    ++Starts;
    TTestControl::StartEffect();
  }
};

TEST_F(CustomLayerControlTest, ImagesRegistersOnceAndEveryChangeOfTheListStartsARun) {
  auto* list = platform::NewComponent<imaging::TBitmaps32List>(*host_);
  auto* c = platform::NewComponent<TStartCounter>(*host_);
  c->SetImages(list);
  EXPECT_EQ(c->Starts, 1);
  EXPECT_EQ(c->ImagesLink().Sender, list);
  list->Images()->Add();
  EXPECT_EQ(c->Starts, 2);
  // Set again: re-registered (not twice) and a run starts.
  c->SetImages(list);
  EXPECT_EQ(c->Starts, 3);
  // One more start after the list was set twice proves a single registration; a second one would
  // take the count from 3 to 5.
  list->Change();
  EXPECT_EQ(c->Starts, 4);
  // Taking the list away is itself a change of picture and starts a run, but later changes of the
  // list no longer arrive.
  c->SetImages(nullptr);
  EXPECT_EQ(c->Starts, 5);
  EXPECT_EQ(c->ImagesLink().Sender, nullptr);
  list->Change();
  EXPECT_EQ(c->Starts, 5);
}

TEST_F(CustomLayerControlTest, AListDestroyedUnderTheControlIsForgottenWithARun) {
  auto* list = platform::NewComponent<imaging::TBitmaps32List>(*host_);
  auto* c = platform::NewComponent<TStartCounter>(*host_);
  c->SetImages(list);
  const int before = c->Starts;
  Destroy(list);
  EXPECT_EQ(c->Images(), nullptr);
  EXPECT_EQ(c->ImagesLink().Sender, nullptr);
  // The control is told of the list's end and starts exactly one run, so it can draw itself
  // without the images.
  EXPECT_EQ(c->Starts, before + 1);
  // And the other way round: a control that goes leaves the list's registrations.
  auto* list2 = platform::NewComponent<imaging::TBitmaps32List>(*host_);
  auto* other = platform::NewComponent<TStartCounter>(*host_);
  c->SetImages(list2);
  other->SetImages(list2);
  Destroy(c);
  // Read after c is destroyed, so that the difference below comes from the list's change alone.
  const int otherBefore = other->Starts;
  list2->Change();  // must not reach the freed control's link
  EXPECT_EQ(other->Starts, otherBefore + 1);
}

TEST_F(CustomLayerControlTest, ImageStateStartsARunOnlyWhenItChanges) {
  auto* c = platform::NewComponent<TStartCounter>(*host_);
  EXPECT_EQ(c->ImageState(), isCenter);
  // isCenter is already the value, so setting it must not start a run.
  c->SetImageState(isCenter);
  EXPECT_EQ(c->Starts, 0);
  c->SetImageState(isLeft);
  EXPECT_EQ(c->Starts, 1);
  EXPECT_EQ(c->ImageState(), isLeft);
}

class CustomLayerControlMenuTest : public CustomLayerControlTest {
 protected:
  platform::TPopupMenu* MakeMenu() {
    auto* menu = platform::NewComponent<platform::TPopupMenu>(*host_);
    for (const char* caption : {"Option...", "-", "Close"}) {
      auto* item = platform::NewComponent<platform::TMenuItem>(*host_);
      item->SetCaption(caption);
      // Capturing the caption pointer is fine after the loop has ended, because string literals
      // live as long as the program.
      item->OnClick = platform::TNotifyEvent([this, caption](platform::TObject*) { log_.push_back(caption); });
      menu->Items()->Add(item);
    }
    return menu;
  }
};

TEST_F(CustomLayerControlMenuTest, ShowPopupMenuOpensAtTheCursorForTheControl) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  platform::TPopupMenu* menu = MakeMenu();
  c->SetPopupMenu(menu);
  desktop().SetCursor(platform::TPoint{300, 400});
  // The choice is set beforehand because the simulated menu opens and closes inside ShowPopupMenu.
  menus().Choose("Close");
  c->ShowPopupMenu();
  ASSERT_EQ(menus().Shown().size(), 1u);
  EXPECT_EQ(menus().Shown()[0].At, (platform::TPoint{300, 400}));
  EXPECT_EQ(platform::SimulatedMenus::Captions(menus().Shown()[0].Model),
            (std::vector<std::string>{"Option...", "-", "Close"}));
  // The menu remembers the control it was opened for, so that one menu can serve several controls.
  EXPECT_EQ(menu->PopupComponent(), c);
  // The chosen item acts from the queue, after ShowPopupMenu has returned.
  EXPECT_TRUE(log_.empty() || log_.back() != "Close");
  Pump();
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "Close");
}

TEST_F(CustomLayerControlMenuTest, ShowPopupMenuDoesNothingWithoutMenuAutoPopupOrCursor) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  desktop().SetCursor(platform::TPoint{300, 400});
  // Each of the three calls lacks one condition while the others already set up stay in place, so
  // a missing check would show up as an opened menu.
  c->ShowPopupMenu();  // no menu
  platform::TPopupMenu* menu = MakeMenu();
  c->SetPopupMenu(menu);
  menu->SetAutoPopup(false);
  c->ShowPopupMenu();
  menu->SetAutoPopup(true);
  desktop().SetCursor(std::nullopt);  // the cursor position cannot be read
  c->ShowPopupMenu();
  EXPECT_TRUE(menus().Shown().empty());
  // A refused call must also leave the menu without a control, not just unopened.
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  // Sanity: with everything in place it opens.
  desktop().SetCursor(platform::TPoint{1, 2});
  c->ShowPopupMenu();
  EXPECT_EQ(menus().Shown().size(), 1u);
}

TEST_F(CustomLayerControlMenuTest, AMenuThatGoesIsForgotten) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  platform::TPopupMenu* menu = MakeMenu();
  c->SetPopupMenu(menu);
  Destroy(menu);
  // The control has to drop its pointer when the menu is destroyed, or the next ShowPopupMenu
  // would use freed memory.
  EXPECT_EQ(c->PopupMenu(), nullptr);
  desktop().SetCursor(platform::TPoint{1, 2});
  c->ShowPopupMenu();
  EXPECT_TRUE(menus().Shown().empty());
}

TEST_F(CustomLayerControlMenuTest, AControlDestroyedWhileItsMenuIsOpen) {
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  platform::TPopupMenu* menu = MakeMenu();
  c->SetPopupMenu(menu);
  desktop().SetCursor(platform::TPoint{5, 5});
  // This runs inside c's own ShowPopupMenu, so that method must not touch its members once the
  // menu has closed.
  menus().WhileOpen = [&](const platform::SimulatedMenus::ShownMenu&) { Destroy(c); };
  menus().Choose("Option...");
  c->ShowPopupMenu();
  // The callback refers to local variables of this test, so it is removed before they go out of
  // scope.
  menus().WhileOpen = nullptr;
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  Pump();
  ASSERT_FALSE(log_.empty());
  // The choice still arrives, since the items and their handlers belong to the menu and not to the
  // destroyed control.
  EXPECT_EQ(log_.back(), "Option...");
}

}  // namespace
}  // namespace layers_test
