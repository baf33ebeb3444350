// The layer form placed again when the monitors or their work areas change.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "layers/form_state.h"
#include "tests/layers/layer_test_support.h"

namespace layers_test {
namespace {

using layers::fsDefault;
using layers::fsLeft;
using platform::TMonitor;
using platform::TPoint;
using platform::TRect;

// A 353 x 652 window on one 1920 x 1080 monitor with a 40-pixel task bar.
class LayerFormScreensTest : public LayerFormFixture {
 protected:
  TPoint Position() const { return {host_->Left(), host_->Top()}; }
  // The desktop changes, and the screens then stay quiet.
  void Change(std::vector<TMonitor> monitors) {
    desktop().ChangeMonitors(std::move(monitors));
    Settle();
  }
  void Settle() {
    desktop().AdvanceTime(std::chrono::milliseconds(platform::WindowSystem::kScreenSettleMs));
    Pump();
  }
};

TEST_F(LayerFormScreensTest, APlacedFormFollowsItsMonitorAndGoesToThePrimaryWhenItsMonitorGoes) {
  MakeLayerForm({100, 100, 453, 752});
  form_->SetFormNormalState(fsLeft);
  Pump();
  ASSERT_EQ(Position(), (TPoint{0, 194}));
  const struct {
    const char* name;
    std::vector<TMonitor> monitors;
    TPoint expected;
  } steps[] = {
      {"a new resolution", {{1, {0, 0, 1280, 800}, {0, 0, 1280, 760}}}, {0, 54}},
      {"a panel on the left", {{1, {0, 0, 1280, 800}, {48, 0, 1280, 760}}}, {48, 54}},
      {"a second monitor beside it", {{1, {0, 0, 1280, 800}, {48, 0, 1280, 760}}, {2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}},
       {48, 54}},
      {"the panel gone", {{1, {0, 0, 1280, 800}, {0, 0, 1280, 800}}, {2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}}, {0, 74}},
      // Its monitor unplugged: the primary one, not the one nearest to where it was.
      {"its monitor gone", {{3, {1920, 0, 3840, 1200}, {1920, 0, 3840, 1200}}, {2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}},
       {1920, 274}},
      {"the primary now on the left", {{2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}}, {3, {1920, 0, 3840, 1200}, {1920, 0, 3840, 1200}}},
       {1920, 274}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    Change(s.monitors);
    EXPECT_EQ(Position(), s.expected);
    EXPECT_EQ(host_->Width(), 353);
    EXPECT_EQ(host_->Height(), 652);
  }
}

TEST_F(LayerFormScreensTest, ADraggedFormStaysUnlessItIsOffEveryMonitor) {
  MakeLayerForm({100, 100, 453, 752});
  ASSERT_EQ(form_->FormNormalState(), fsDefault);
  Change({{1, {0, 0, 1280, 800}, {0, 0, 1280, 760}}});
  EXPECT_EQ(Position(), (TPoint{100, 100})) << "still on its monitor";
  EXPECT_EQ(form_->NormalPos(), (TPoint{100, 100}));
  // Only a monitor to the left is left: the form comes to the nearest place inside its work area.
  Change({{2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}}});
  EXPECT_EQ(Position(), (TPoint{-353, 100}));
  EXPECT_EQ(form_->NormalPos(), (TPoint{-353, 100}));
  Change({{2, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}}, {4, {0, 2000, 800, 2600}, {0, 2000, 800, 2600}}});
  EXPECT_EQ(Position(), (TPoint{-353, 100})) << "a monitor added elsewhere";
  // Its monitor gone, the only one left far below: into that one's work area.
  Change({{4, {0, 2000, 800, 2600}, {0, 2000, 800, 2600}}});
  EXPECT_EQ(Position(), (TPoint{0, 2000}));
}

TEST_F(LayerFormScreensTest, AStormOfChangesPlacesTheFormOnceAtItsEnd) {
  MakeLayerForm({100, 100, 453, 752});
  form_->SetFormNormalState(fsLeft);
  Pump();
  const TPoint before = Position();
  for (int i = 0; i < 10; ++i) {
    const int height = 800 + 40 * i;
    desktop().ChangeMonitors({{1, {0, 0, 1280, height}, {i % 2 ? 48 : 0, 0, 1280, height}}});
    desktop().AdvanceTime(std::chrono::milliseconds(100));
    Pump();
    EXPECT_EQ(Position(), before) << "change " << i << ": not moved while the screens change";
  }
  Settle();
  EXPECT_EQ(Position(), (TPoint{48, (1160 - 652) / 2}));
}

}  // namespace
}  // namespace layers_test
