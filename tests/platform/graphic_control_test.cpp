// Windowless controls: mouse messages turned into events, change notifications, stored
// properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/components/form_resource.h"
#include "platform/components/graphic_control.h"

namespace {

using namespace platform;

// Handlers and notification overrides append to the same log, so a test can compare the whole
// vector, and a missing, extra or reordered entry fails it. The entries go in as plain text, with
// buttons and shift states as numbers.
class TProbe : public TGraphicControl {
 public:
  static const ClassInfo& StaticClass() {
    // Both objects are local statics: they are set up once, on the first call, and the builder has
    // to come before the info that is built from it.
    static ClassBuilder<TProbe> builder = ClassBuilder<TProbe>("TProbe", &TGraphicControl::StaticClass()).Creatable();
    static const ClassInfo info = PublishControlProperties(builder).Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  explicit TProbe(TComponent* owner) : TGraphicControl(owner) {
    // The handlers capture this, so they are valid only while the probe lives. A test may replace
    // one, and that event then no longer reaches the log.
    OnClick = TNotifyEvent([this](TObject*) { log.push_back("click"); });
    OnDblClick = TNotifyEvent([this](TObject*) { log.push_back("dblclick"); });
    OnMouseDown = TMouseEvent([this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      log.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    OnMouseUp = TMouseEvent([this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    OnMouseMove = TMouseMoveEvent([this](TObject*, TShiftState, int x, int y) {
      log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    });
  }
  std::vector<std::string> log;

 protected:
  // These overrides only log and do not call the inherited versions.
  void BoundsChanged() override { log.push_back("bounds"); }
  void VisibleChanged() override { log.push_back("visible"); }
  void EnabledChanged() override { log.push_back("enabled"); }
  void CaptionChanged() override { log.push_back("caption"); }
  void FontChanged() override { log.push_back("font"); }
};

using Log = std::vector<std::string>;

TEST(GraphicControlTest, MouseMessagesBecomeEventsInTheOrderOfAnOrdinaryControl) {
  auto c = MakeComponent<TProbe>(nullptr);
  c->SetBounds(0, 0, 50, 40);
  // SetBounds has already logged "bounds" through BoundsChanged; without the clear, the mouse
  // entries would not start the log.
  c->log.clear();
  const WPARAM shiftLeft = MK_SHIFT | MK_LBUTTON;
  // Press and release inside: the click comes before OnMouseUp.
  c->Perform(WM_LBUTTONDOWN, shiftLeft, MakeLParam(10, 20));
  EXPECT_TRUE(c->MouseCapture());
  c->Perform(WM_LBUTTONUP, 0, MakeLParam(11, 21));
  EXPECT_FALSE(c->MouseCapture());
  // Released outside: no click. A release without a press: no click.
  c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20));
  // With a width of 50 the columns inside are 0 to 49, so x = 50 is the first one outside. The
  // release is still reported, but without a click.
  c->Perform(WM_LBUTTONUP, 0, MakeLParam(50, 20));
  c->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  // Double click: OnDblClick, then a press marked as double.
  c->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(1, 2));
  c->Perform(WM_RBUTTONUP, 0, MakeLParam(-3, 4));  // coordinates are signed
  c->Perform(WM_MOUSEMOVE, 0, MakeLParam(7, 8));
  const std::string shiftLeftState = std::to_string((1u << ssShift) | (1u << ssLeft));
  const std::string left = std::to_string(1u << ssLeft);
  const std::string doubleLeft = std::to_string((1u << ssLeft) | (1u << ssDouble));
  // Button 0 is the left one and 1 the right. The double click has no left release after it, so no
  // further "click" is expected. The -3 shows that the low word of the LPARAM is read as a signed
  // 16-bit value.
  EXPECT_EQ(c->log, (Log{"down 0 " + shiftLeftState + " 10,20", "click", "up 0 11,21", "down 0 " + left + " 10,20",
                         "up 0 50,20", "up 0 5,5", "dblclick", "down 0 " + doubleLeft + " 1,2", "up 1 -3,4",
                         "move 7,8"}));
}

// The click is raised while WM_LBUTTONUP is still being handled, and its handler takes the control
// from the owner and destroys it. Perform must then return without raising OnMouseUp, so ups stays
// 0.
TEST(GraphicControlTest, ControlDestroyedInItsOwnClickIsNotTouchedAfter) {
  auto owner = MakeComponent<TComponent>(nullptr);
  auto* c = NewComponent<TProbe>(*owner);
  c->SetBounds(0, 0, 50, 40);
  int ups = 0;
  c->OnClick = TNotifyEvent([&](TObject*) { owner->RemoveComponent(c).reset(); });
  c->OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; });
  c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1));
  c->Perform(WM_LBUTTONUP, 0, MakeLParam(1, 1));
  // From here c dangles, so only the owner and the local counter are checked.
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(ups, 0);
}

TEST(GraphicControlTest, ChangeNotificationsOnlyForRealChanges) {
  auto c = MakeComponent<TProbe>(nullptr);
  // The first call moves the probe from its initial bounds and logs "bounds"; the repeat and
  // SetLeft(1) change nothing and stay silent. The second "bounds" comes from the width going from
  // 3 to 0.
  c->SetBounds(1, 2, 3, 4);
  c->SetBounds(1, 2, 3, 4);
  c->SetLeft(1);
  c->SetWidth(-5);  // counts as 0: a change
  // A new control is already visible, so only the next call, with false, is logged.
  c->SetVisible(true);
  c->SetVisible(false);
  c->SetEnabled(false);
  c->SetCaption("a");
  c->SetCaption("a");
  c->Font()->SetHeight(-13);
  c->Font()->SetHeight(-13);
  EXPECT_EQ(c->log, (Log{"bounds", "bounds", "visible", "enabled", "caption", "font"}));
  EXPECT_EQ(c->Width(), 0);
  // The right edge is left plus width, 1 + 0 = 1, and the bottom is 2 + 4 = 6.
  EXPECT_EQ(c->BoundsRect(), (TRect{1, 2, 1, 6}));
}

TEST(GraphicControlTest, StoredPropertiesRoundTrip) {
  // The reader meets the class only as the name "TProbe" in the text, so the class is registered
  // before reading.
  RegisterClass(TProbe::StaticClass());
  const std::string text =
      "object Root: TComponent\n"
      "  object Probe1: TProbe\n"
      "    Tag = 3\n"
      "    Left = 13\n"
      "    Top = 19\n"
      "    Width = 125\n"
      "    Height = 125\n"
      "    Enabled = False\n"
      "    Hint = 'hint'\n"
      "    Visible = False\n"
      "  end\n"
      "end\n";
  auto root = MakeComponent<TComponent>(nullptr);
  ReadComponentText(*root, text);
  auto* probe = dynamic_cast<TProbe*>(root->FindComponent("Probe1"));
  ASSERT_NE(probe, nullptr);
  // The rectangle holds edges, not sizes: 13 + 125 = 138 and 19 + 125 = 144.
  EXPECT_EQ(probe->BoundsRect(), (TRect{13, 19, 138, 144}));
  EXPECT_FALSE(probe->Visible());
  EXPECT_EQ(probe->Hint(), "hint");
  // Comparing the whole text also fixes the order of the properties and fails if a line is added
  // or left out.
  EXPECT_EQ(WriteComponentText(*root), text);
}

}  // namespace
