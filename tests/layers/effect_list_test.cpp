// The effect scheduler: passes, chains, begin and end events through the queue, the mouse
// pump, freeing runs, logged errors, and passes started while another one steps.
#include <gtest/gtest.h>

#include "imaging/custom_log.h"
#include "layer_test_support.h"
#include "platform/runtime/errors.h"

namespace layers_test {
namespace {

using namespace layers;
using platform::TPoint;

class EffectListTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    MakeLayerForm();
  }
  TTestControl* Animated(const std::string& name, int steps, platform::TRect bounds = {0, 0, 10, 10}) {
    TTestControl* c = AddControl(name, bounds);
    c->Effects = true;
    c->StepsPerRun = steps;
    return c;
  }
  TEffectList& List() { return *form_->EffectList(); }
  void PumpSome(int records) {
    for (int i = 0; i < records && desktop().PumpOne(); ++i) {
    }
  }
  // Serves the oldest LM_EFFECTSTEP and everything before it.
  void ServeOneStep() {
    while (Waiting(LM_EFFECTSTEP) > 0) {
      const bool step = windows().queue().Records().front().Message.Msg == LM_EFFECTSTEP;
      desktop().PumpOne();
      if (step) return;
    }
  }
  static std::string LastLogLine() {
    const auto& lines = imaging::CustomLog().Lines();
    return lines.empty() ? "" : lines.back().substr(lines.back().find('\t') + 1);
  }
};

TEST_F(EffectListTest, OwnerMustNotBeNil) {
  for (auto make : {+[] { TEffectObject run(nullptr); }, +[] { TEffectList list(nullptr); }}) {
    try {
      make();
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "AOwner must be not nil");
    }
  }
}

TEST_F(EffectListTest, RunBeginsStepsAndEndsThroughTheQueue) {
  TTestControl* c = Animated("c", 3);
  c->StartEffect();
  // The first step is drawn at once; the begin event waits for the queue.
  EXPECT_EQ(log_, (EventLog{"c init", "c step 1"}));
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 1);
  Pump();
  EXPECT_EQ(log_, (EventLog{"c init", "c step 1", "c begin", "c step 2", "c step 3", "c done", "c end"}));
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 0) << "the chain ended";
}

TEST_F(EffectListTest, RunWhoseFirstStepEndsItGivesBeginThenEndAfterItIsGone) {
  TTestControl* c = Animated("c", 1);
  int countAtEvents = -1;
  c->OnEffectBegin = platform::TNotifyEvent([&](platform::TObject*) {
    log_.push_back("c begin");
    countAtEvents = List().Count();
  });
  c->StartEffect();
  EXPECT_EQ(log_, (EventLog{"c init", "c step 1", "c done"}));
  EXPECT_EQ(Waiting(LM_EFFECTBEGIN), 1);
  EXPECT_EQ(Waiting(LM_EFFECTEND), 1);
  Pump();
  EXPECT_EQ(log_, (EventLog{"c init", "c step 1", "c done", "c begin", "c end"}));
  EXPECT_EQ(countAtEvents, 0) << "the run is gone before either event";
}

TEST_F(EffectListTest, EmptyPassPostsNothingAndTheLastEndingPassStillPostsOne) {
  List().PrepareEffect();
  EXPECT_EQ(windows().queue().Size(), 0u);
  TTestControl* c = Animated("c", 2);
  c->StartEffect();  // step 1
  Pump();            // step 2 ends the run; its pass posts one more step, which finds nothing
  EXPECT_EQ(c->Steps, 2);
  EXPECT_EQ(windows().queue().Size(), 0u);
}

TEST_F(EffectListTest, RunsStartedTogetherMoveTogetherInOneChain) {
  TTestControl* a = Animated("a", 20);
  TTestControl* b = Animated("b", 20);
  a->StartEffect();
  b->StartEffect();  // its first step only: a waits for the pass
  EXPECT_EQ(a->Steps, 1);
  EXPECT_EQ(b->Steps, 1);
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 1) << "one chain";
  // Each pass steps every run once, and one pass waits at a time.
  ServeOneStep();
  EXPECT_EQ(a->Steps, 2);
  EXPECT_EQ(b->Steps, 2);
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 1);
  ServeOneStep();
  EXPECT_EQ(a->Steps, 3);
  EXPECT_EQ(b->Steps, 3);
  Pump();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(a->Steps, 20);
  EXPECT_EQ(b->Steps, 20);
}

TEST_F(EffectListTest, AddWithoutStartIsSteppedByTheNextPass) {
  TTestControl* a = Animated("a", 5);
  TTestControl* b = Animated("b", 5);
  a->StartEffect();
  auto run = std::make_unique<TEffectObject>(b);
  run->SetRunning(true);
  List().AddEffect(std::move(run), false);
  EXPECT_EQ(b->Steps, 0);
  ServeOneStep();
  EXPECT_EQ(b->Steps, 1);
}

TEST_F(EffectListTest, MiddleOfThreeEndingLeavesTheThirdSteppedInTheSamePass) {
  TTestControl* a = Animated("a", 10);
  TTestControl* b = Animated("b", 2);
  TTestControl* c = Animated("c", 10);
  for (TTestControl* x : {a, b, c}) {
    auto run = std::make_unique<TEffectObject>(x);
    run->SetRunning(true);
    List().AddEffect(std::move(run), false);
  }
  List().PrepareEffect();
  List().PrepareEffect();  // b ends in this pass
  EXPECT_EQ(a->Steps, 2);
  EXPECT_EQ(b->Steps, 2);
  EXPECT_EQ(c->Steps, 2) << "the run that moved into b's place was stepped";
  EXPECT_EQ(List().Count(), 2);
  EXPECT_EQ(List().Items(1)->Control(), c);
}

TEST_F(EffectListTest, ReplacedRunGetsNoEndEvent) {
  TTestControl* c = Animated("c", 3);
  c->ReplaceRun = true;
  c->StartEffect();
  c->StartEffect();  // drops the first run (its DoneEffect), then a new one
  Pump();
  // Queue: begin (first run), redraw, step, begin (second run), redraw, step.
  EXPECT_EQ(log_, (EventLog{"c init", "c step 1", "c done", "c init", "c step 1", "c begin", "c step 2", "c begin",
                            "c step 3", "c done", "c end"}));
}

TEST_F(EffectListTest, FreeEffectOfAControlFreesOnlyItsEarliestRun) {
  TTestControl* c = Animated("c", 10);
  for (int i = 0; i < 2; ++i) {
    auto run = std::make_unique<TEffectObject>(c);
    run->Phase = i * 100;
    List().AddEffect(std::move(run), false);
  }
  List().FreeEffect(c);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().Items(0)->Phase, 100);
  // A run that is not listed is left alone.
  TEffectObject stranger(c);
  List().FreeEffect(&stranger);
  EXPECT_EQ(List().Count(), 1);
}

TEST_F(EffectListTest, MousePumpHandsWaitingMouseMessagesToTheFormAfterAPass) {
  TTestControl* c = Animated("c", 3, {0, 0, 100, 100});
  Pump();
  desktop().InjectMouse(platform::MouseAction::Move, platform::MouseButton::None, Screen(10, 10));
  ASSERT_EQ(Waiting(platform::WM_MOUSEMOVE), 1);
  c->StartEffect();
  EXPECT_EQ(Waiting(platform::WM_MOUSEMOVE), 0);
  EXPECT_EQ(form_->CurrentControl(), c) << "served inside the pass";
}

TEST_F(EffectListTest, ErrorsAreLoggedWithTheOperationsPrefix) {
  struct TThrowing : TTestControl {
    using TTestControl::TTestControl;
    bool throwOnStep = false, throwOnDone = false;
    bool DoPaintEffect(TEffectObject* e) override {
      if (throwOnStep) throw platform::Exception("step failed");
      return TTestControl::DoPaintEffect(e);
    }
    void DoneEffect(TEffectObject*) override {
      if (throwOnDone) throw platform::Exception("done failed");
    }
  };
  auto* c = platform::NewComponent<TThrowing>(*host_);
  c->SetLayerForm(form_);
  c->Effects = true;
  c->StepsPerRun = 100;

  c->throwOnStep = true;
  c->StartEffect();
  EXPECT_EQ(LastLogLine(), "TEffectList.PrepareEffect step failed");
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 0) << "the rest of the pass is skipped";
  c->throwOnStep = false;

  c->throwOnDone = true;
  List().FreeEffect(List().Items(0));
  EXPECT_EQ(LastLogLine(), "TEffectList.FreeEffect(AEffectObject: TEffectObject) done failed");
  c->StartEffect();
  List().FreeEffect(c);
  EXPECT_EQ(LastLogLine(), "TEffectList.FreeEffect(ACustomLayerControl: TCustomLayerControl) done failed");
  c->StartEffect();
  List().ClearEffect();
  EXPECT_EQ(LastLogLine(), "TEffectList.ClearEffect done failed");
  EXPECT_EQ(List().Count(), 0) << "a run whose DoneEffect failed is still gone";
  c->throwOnDone = false;
}

TEST_F(EffectListTest, ControlDestroyedWithRunsListedLeavesNothingBehind) {
  TTestControl* a = Animated("a", 100);
  TTestControl* b = Animated("b", 100);
  for (int i = 0; i < 2; ++i) {
    auto run = std::make_unique<TEffectObject>(a);
    run->SetRunning(true);
    List().AddEffect(std::move(run), false);
  }
  b->StartEffect();
  Destroy(a);
  EXPECT_EQ(List().Count(), 1);
  EXPECT_EQ(List().Items(0)->Control(), b);
  PumpSome(50);  // a's queued begin events are dropped; b goes on
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "a begin"), 0);
}

TEST_F(EffectListTest, ControlDestroyedInItsOwnEffectEvents) {
  TTestControl* a = Animated("a", 2);
  a->OnEffectBegin = platform::TNotifyEvent([this, a](platform::TObject*) { Destroy(a); });
  a->StartEffect();
  Pump();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(host_->ComponentCount(), 1);
}

TEST_F(EffectListTest, HostWindowDestroyedWhileEffectsRunStopsTheChains) {
  TTestControl* a = Animated("a", 1000);
  a->StartEffect();
  PumpSome(5);
  platform::DestroyWindow(host_->Handle());
  Pump();
  EXPECT_EQ(windows().queue().Size(), 0u);
  EXPECT_LT(a->Steps, 1000);
  Destroy(form_);  // empties the list: DoneEffect of the run
  EXPECT_EQ(log_.back(), "a done");
}

// A step that starts runs of other controls (a follower) while the pass is stepping: the
// nested pass is deferred to the queue, and every run keeps being stepped.
TEST_F(EffectListTest, StartsDuringSteppingAreDeferredAndEveryRunIsStepped) {
  TTestControl* leader = Animated("leader", 3);
  TTestControl* follower = Animated("follower", 2);
  follower->ReplaceRun = true;
  follower->SetLinkedControl(leader);
  Pump();
  log_.clear();
  const int followerSteps = follower->Steps;
  leader->StartEffect();
  EXPECT_EQ(leader->Steps, 1) << "no nested pass stepped the leader again";
  EXPECT_EQ(follower->Steps, followerSteps + 1) << "the follower's new run is stepped in the same pass";
  EXPECT_EQ(Waiting(LM_EFFECTSTEP), 1) << "the chain's next pass, which also takes the deferred start";
  ServeOneStep();
  EXPECT_EQ(leader->Steps, 2);
  EXPECT_EQ(follower->Steps, followerSteps + 2);
  Pump();
  EXPECT_EQ(leader->Steps, 3);
  EXPECT_EQ(List().Count(), 0);
}

// Two controls that follow each other restart each other with every step: each pass still
// steps only what it found, so the queue keeps turning instead of one pass never ending.
TEST_F(EffectListTest, FollowersInACycleDoNotHoldAPassForEver) {
  TTestControl* a = Animated("a", 1);
  TTestControl* b = Animated("b", 1);
  a->ReplaceRun = b->ReplaceRun = true;
  Pump();
  a->SetLinkedControl(b);
  b->SetLinkedControl(a);
  EXPECT_LE(List().Count(), 2);
  for (int i = 0; i < 20; ++i) ServeOneStep();
  EXPECT_LE(List().Count(), 2);
  EXPECT_GT(a->Steps, 5);
  EXPECT_GT(b->Steps, 5);
  a->SetLinkedControl(nullptr);
  b->SetLinkedControl(nullptr);
}

// A step that frees runs of other controls, earlier and later in the list, and one that
// destroys another control: the freed runs are let go of at once and never stepped again.
TEST_F(EffectListTest, RunsFreedWhileSteppingAreNeverTouchedAgain) {
  TTestControl* early = Animated("early", 100);
  TTestControl* killer = Animated("killer", 100);
  TTestControl* late = Animated("late", 100);
  TTestControl* victim = Animated("victim", 100);
  for (TTestControl* x : {early, killer, late, victim}) {
    auto run = std::make_unique<TEffectObject>(x);
    run->SetRunning(true);
    List().AddEffect(std::move(run), false);
  }
  bool once = true;
  killer->DuringStep = [&](TEffectObject*) {
    if (!std::exchange(once, false)) return;
    List().FreeEffect(early);
    List().FreeEffect(late);
    Destroy(victim);
  };
  List().PrepareEffect();
  EXPECT_EQ(early->Steps, 1);
  EXPECT_EQ(killer->Steps, 1);
  EXPECT_EQ(late->Steps, 0);
  EXPECT_EQ(List().Count(), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "early done"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "late done"), 1);
  List().PrepareEffect();
  EXPECT_EQ(killer->Steps, 2);
  EXPECT_EQ(early->Steps, 1);
}

TEST_F(EffectListTest, RunFreedByItsOwnStepPostsNoEnd) {
  TTestControl* c = Animated("c", 5);
  c->DuringStep = [&](TEffectObject*) { List().FreeEffect(c); };
  c->StartEffect();
  Pump();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "c end"), 0);
  EXPECT_EQ(c->Steps, 1);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(EffectListTest, LeavingTheFormDropsTheControlsRuns) {
  TTestControl* c = Animated("c", 100);
  c->StartEffect();
  c->SetLayerForm(nullptr);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(log_.back(), "c done");
}

}  // namespace
}  // namespace layers_test
