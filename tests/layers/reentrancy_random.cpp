// Randomized re-entrancy of the layer form and its scheduler, built with AddressSanitizer:
// thousands of mouse moves, presses, releases, hover checks and property changes while
// effect chains run. Handlers start runs from inside leave, enter and change events and
// from inside steps (so passes nest through the mouse pump and starts come while a pass
// steps); controls are destroyed and made anew, also from inside their own click. After
// every served message: every run listed before a pass and still listed after it was
// stepped, CurrentControl is the control under the cursor whenever the form has been told
// where the cursor is, and exactly the current control believes the mouse is over it.
// A run or control touched after it was freed stops the run with AddressSanitizer's report.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>

#include "layer_test_support.h"

namespace layers_test {
namespace {

using namespace layers;
using platform::MouseAction;
using platform::MouseButton;
using platform::TPoint;

int g_runSerial = 0;

// Stamps each run with a serial (in Bounds.Left, which the scheduler never reads), so that a
// run freed and another made at the same address are told apart.
class TRandomControl : public TTestControl {
 public:
  using TTestControl::TTestControl;
  void InitEffect(TEffectObject* e) override { e->Bounds.Left = ++g_runSerial; }
  void DoneEffect(TEffectObject*) override {}
};

class ReentrancyRandomTest : public testing::Test {
 protected:
  static constexpr int kSize = 160;  // a small window keeps the frames cheap

  ReentrancyRandomTest() {
    auto desktop = std::make_unique<platform::SimulatedDesktop>();
    desktop_ = desktop.get();
    windows_ = std::make_unique<platform::WindowSystem>(std::move(desktop));
    desktop_->SetSingleMonitor(1920, 1080, 40);
    // A run of this length must not keep every frame it presented.
    desktop_->SetFrameHistory(false);
  }
  ~ReentrancyRandomTest() override {
    host_.reset();
    windows_.reset();
  }
  platform::SimulatedDesktop& desktop() { return *desktop_; }
  platform::WindowSystem& windows() { return *windows_; }
  TPoint Screen(int x, int y) const { return {host_->Left() + x, host_->Top() + y}; }
  void Destroy(platform::TComponent* c) { host_->RemoveComponent(c).reset(); }
  void MakeLayerForm(platform::TRect bounds) {
    host_ = platform::MakeComponent<platform::TForm>(nullptr);
    host_->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    host_->Show();
    form_ = platform::NewComponent<TLayerForm>(*host_);
    form_->Loaded();
  }

  TRandomControl* Control(int i) {
    return dynamic_cast<TRandomControl*>(host_->FindComponent("c" + std::to_string(i)));
  }

  void Make(int i) {
    auto* c = platform::NewComponent<TRandomControl>(*host_);
    c->SetName("c" + std::to_string(i));
    const int x = Pick(-20, kSize - 20), y = Pick(-20, kSize - 20);
    c->SetBounds(x, y, Pick(10, 90), Pick(10, 90));
    c->Fill(0, 0, 255, Pick(0, 3) == 0 ? 0 : 255);
    c->SetEnableAlpha(Pick(0, 2) == 0);
    c->SetDraggAble(Pick(0, 5) == 0);
    c->StepsPerRun = Pick(1, 6);
    c->ReplaceRun = Pick(0, 1) == 1;
    c->Effects = true;
    const int other = Pick(0, kControls - 1);
    c->OnMouseEnter = platform::TNotifyEvent([this, other](platform::TObject*) { Start(other); });
    c->OnMouseLeave = platform::TNotifyEvent([this, i](platform::TObject*) { Start(i); });
    c->OnClick = platform::TNotifyEvent([this, i](platform::TObject*) {
      if (Pick(0, 20) != 0) return;
      geometryChanged_ = true;
      Destroy(Control(i));
    });
    c->DuringStep = [this, i](TEffectObject*) {
      const int r = Pick(0, 30);
      if (r == 0) Start((i + 1) % kControls);
      if (r == 1) {
        TRandomControl* o = Control((i + 2) % kControls);
        if (o && o->LayerForm()) form_->EffectList()->FreeEffect(o);
      }
    };
    c->SetLayerForm(form_);
  }

  void Start(int i) {
    if (TRandomControl* c = Control(i)) c->StartEffect();
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  TPoint RandomInside() { return Screen(Pick(0, kSize - 1), Pick(0, kSize - 1)); }

  void RandomOperation() {
    const int op = Pick(0, 99);
    const int i = Pick(0, kControls - 1);
    TRandomControl* c = Control(i);
    if (op < 35) {
      const TPoint at = Pick(0, 15) == 0 ? TPoint{1500, 900} : RandomInside();
      cursorMatchesLastMove_ = desktop().InjectMouse(MouseAction::Move, MouseButton::None, at) == host_->Handle();
    } else if (op < 50) {
      const MouseButton b = Pick(0, 2) == 0 ? MouseButton::Right : MouseButton::Left;
      const TPoint at = Pick(0, 1) ? desktop().CursorPos().value_or(RandomInside()) : RandomInside();
      if (at != desktop().CursorPos()) cursorMatchesLastMove_ = false;
      desktop().InjectMouse(Pick(0, 1) ? MouseAction::Press : MouseAction::Release, b, at);
    } else if (op < 53) {
      cursorMatchesLastMove_ = false;
      desktop().InjectMouse(MouseAction::DoubleClick, MouseButton::Left, RandomInside());
    } else if (op < 63) {
      desktop().AdvanceTime(std::chrono::milliseconds(100));
    } else if (op < 71) {
      Start(i);
    } else if (!c) {
      Make(i);
    } else if (op < 75) {
      c->SetVisible(!c->Visible());
    } else if (op < 78) {
      c->SetEnabled(!c->Enabled());
    } else if (op < 81) {
      c->SetAlphaValue(static_cast<std::uint8_t>(Pick(0, 255)));
    } else if (op < 85) {
      c->SetBounds(Pick(-20, kSize - 20), Pick(-20, kSize - 20), Pick(10, 90), Pick(10, 90));
    } else if (op < 89) {
      c->SetLayerForm(Pick(0, 6) == 0 ? nullptr : form_);  // again: to the top
    } else if (op < 92) {
      if (c->LayerForm()) form_->EffectList()->FreeEffect(c);
    } else if (op < 95) {
      // Followers only of lower-numbered controls: a cycle restarts itself for ever.
      TRandomControl* leader = i > 0 ? Control(Pick(0, i - 1)) : nullptr;
      c->SetLinkedControl(leader);
    } else {
      Destroy(c);
    }
  }

  // Serves one message and checks what must hold after it.
  void ServeAndCheck() {
    const auto& records = windows().queue().Records();
    const platform::HWND host = host_->Handle();
    const platform::UINT msg = records.front().Message.Msg;
    const platform::HWND wnd = records.front().Window;
    const bool pass = wnd == host && msg == LM_EFFECTSTEP;
    std::map<TEffectObject*, std::pair<int, int>> before;  // run -> (serial, phase)
    if (pass)
      for (int k = 0; k < form_->EffectList()->Count(); ++k) {
        TEffectObject* run = form_->EffectList()->Items(k);
        before[run] = {run->Bounds.Left, run->Phase};
      }
    const bool mouseWaitingBefore = MouseWaiting();
    frames_ += wnd == host && msg == LM_REDRAW && form_->RedrawPending() > 0;
    geometryChanged_ = false;
    desktop().PumpOne();
    ++served_;

    if (pass) {
      for (int k = 0; k < form_->EffectList()->Count(); ++k) {
        TEffectObject* run = form_->EffectList()->Items(k);
        const auto it = before.find(run);
        if (it == before.end() || it->second.first != run->Bounds.Left) continue;  // new since
        ASSERT_GT(run->Phase, it->second.second) << "a listed run was not stepped, message " << served_;
        ++runChecks_;
      }
    }

    const bool told = (wnd == form_->UtilWindow() && msg == LM_HOVERCHECK) ||
                      (wnd == host && msg == platform::WM_MOUSEMOVE && cursorMatchesLastMove_);
    if (told && !mouseWaitingBefore && !MouseWaiting() && !geometryChanged_) {
      TPoint p = *desktop().CursorPos();
      platform::ScreenToClient(host, p);
      ASSERT_EQ(form_->CurrentControl(), form_->ControlAtPoint(p))
          << "at " << p.X << "," << p.Y << ", message " << served_;
      ++cursorChecks_;
    }
    for (int k = 0; k < kControls; ++k) {
      if (TRandomControl* c = Control(k)) {
        ASSERT_EQ(c->MouseOver(), c == form_->CurrentControl()) << c->Name() << ", message " << served_;
      }
    }
  }

  bool MouseWaiting() {
    for (const auto& r : windows().queue().Records())
      if (r.Window == host_->Handle() && platform::IsMouseMessage(r.Message.Msg)) return true;
    return false;
  }

  static constexpr int kControls = 7;
  platform::SimulatedDesktop* desktop_ = nullptr;  // owned by windows_
  std::unique_ptr<platform::WindowSystem> windows_;
  platform::ComponentPtr<platform::TForm> host_;
  TLayerForm* form_ = nullptr;
  std::mt19937 rng_{20261215};
  bool cursorMatchesLastMove_ = false;
  bool geometryChanged_ = false;
  long served_ = 0;
  int frames_ = 0;
  long runChecks_ = 0;
  long cursorChecks_ = 0;
};

TEST_F(ReentrancyRandomTest, MouseAndPropertyChangesWhileChainsRun) {
  MakeLayerForm({300, 300, 300 + kSize, 300 + kSize});
  form_->OnChangeCurrentControl = platform::TNotifyEvent([this](platform::TObject*) {
    if (auto* c = dynamic_cast<TRandomControl*>(form_->CurrentControl())) c->StartEffect();
  });
  for (int i = 0; i < kControls; ++i) Make(i);
  for (int op = 0; op < 6000; ++op) {
    RandomOperation();
    // Chains of linked controls can go on for ever: serve a bounded number per operation.
    for (int n = 0; n < 40 && !windows().queue().Empty(); ++n) {
      ServeAndCheck();
      if (HasFatalFailure()) return;
    }
  }
  std::printf("served %ld messages, %d runs made, %d frames; %ld runs seen stepped, %ld current-control checks\n",
              served_, g_runSerial, frames_, runChecks_, cursorChecks_);
  // The end: every control goes while runs may still be listed.
  for (int i = 0; i < kControls; ++i)
    if (TRandomControl* c = Control(i)) Destroy(c);
  EXPECT_EQ(form_->EffectList()->Count(), 0);
  EXPECT_EQ(form_->CurrentControl(), nullptr);
}

}  // namespace
}  // namespace layers_test
