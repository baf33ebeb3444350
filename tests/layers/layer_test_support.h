#pragma once
// A host form with a layer form on the simulated desktop, and a small layer control whose
// picture is one colour and whose effect runs last a chosen number of steps. Everything a
// test wants to see in order (events of the controls and the form) goes to one log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/raster.h"
#include "layers/custom_layer_control.h"
#include "layers/effect_list.h"
#include "layers/effect_object.h"
#include "layers/layer_form.h"
#include "layers/layer_messages.h"
#include "platform/components/form.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace layers_test {

using EventLog = std::vector<std::string>;

class TTestControl : public layers::TCustomLayerControl {
 public:
  explicit TTestControl(platform::TComponent* AOwner) : layers::TCustomLayerControl(AOwner) {}

  // The picture: the control's size in one straight-alpha colour (B, G, R, A bytes).
  void Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    LayerBitmap().SetSize(Width(), Height());
    imaging::FillColorA32(LayerBitmap(), platform::TColor(r | g << 8 | b << 16), a);
  }
  std::string Label() const { return Name().empty() ? "?" : Name(); }

  // Effects start only where a test asks for them (otherwise a start only asks for a frame,
  // as the text control does); a start first drops the unfinished run when ReplaceRun is
  // set (as the zoom and image controls do).
  bool Effects = false;
  bool ReplaceRun = false;
  int StepsPerRun = 1;
  EventLog* Log = nullptr;
  std::vector<platform::TMessage> Received;  // messages the layer form handed over
  int Steps = 0;
  // Runs inside a step (before it answers), with the run.
  std::function<void(layers::TEffectObject*)> DuringStep;

  void StartEffect() override {
    if (!Effects) return UpdateLayer();
    if (ReplaceRun && LayerForm()) LayerForm()->EffectList()->FreeEffect(this);
    layers::TCustomLayerControl::StartEffect();
  }
  void InitEffect(layers::TEffectObject*) override { Note("init"); }
  bool DoPaintEffect(layers::TEffectObject* e) override {
    ++Steps;
    ++e->Phase;
    Note("step " + std::to_string(e->Phase));
    if (DuringStep) DuringStep(e);
    layers::TCustomLayerControl::DoPaintEffect(e);
    return e->Phase < StepsPerRun;
  }
  void DoneEffect(layers::TEffectObject*) override { Note("done"); }
  void WndProc(platform::TMessage& m) override {
    Received.push_back(m);
    layers::TCustomLayerControl::WndProc(m);
  }
  void Note(const std::string& what) {
    if (Log) Log->push_back(Label() + " " + what);
  }
};

// Work area (0, 0, 1920, 1040) on one 1920 x 1080 monitor.
class LayerFormFixture : public testing_support::SimulatedDesktopFixture {
 protected:
  void SetUp() override { desktop().SetSingleMonitor(1920, 1080, 40); }
  void TearDown() override {
    host_.reset();
    Pump();
  }

  // A shown host form at `bounds` with a loaded layer form on it.
  layers::TLayerForm* MakeLayerForm(platform::TRect bounds = {100, 100, 453, 752}) {
    host_ = platform::MakeComponent<platform::TForm>(nullptr);
    host_->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    host_->Show();
    form_ = platform::NewComponent<layers::TLayerForm>(*host_);
    form_->OnChangeCurrentControl = platform::TNotifyEvent([this](platform::TObject*) {
      log_.push_back("change " + (form_->CurrentControl() ? static_cast<TTestControl*>(form_->CurrentControl())->Label()
                                                          : std::string("nil")));
    });
    form_->Loaded();
    Pump();
    return form_;
  }

  // An opaque control of one colour registered with the form (on top).
  TTestControl* AddControl(const std::string& name, platform::TRect bounds, std::uint8_t b = 0, std::uint8_t g = 0,
                           std::uint8_t r = 255, std::uint8_t a = 255) {
    auto* c = platform::NewComponent<TTestControl>(*host_);
    c->SetName(name);
    c->Log = &log_;
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->Fill(b, g, r, a);
    c->OnMouseEnter = platform::TNotifyEvent([this, c](platform::TObject*) { log_.push_back(c->Label() + " enter"); });
    c->OnMouseLeave = platform::TNotifyEvent([this, c](platform::TObject*) { log_.push_back(c->Label() + " leave"); });
    c->OnEffectBegin = platform::TNotifyEvent([this, c](platform::TObject*) { log_.push_back(c->Label() + " begin"); });
    c->OnEffectEnd = platform::TNotifyEvent([this, c](platform::TObject*) { log_.push_back(c->Label() + " end"); });
    c->SetLayerForm(form_);
    return c;
  }

  // Destroys a component the way its owner would.
  void Destroy(platform::TComponent* c) { host_->RemoveComponent(c).reset(); }

  // Screen point of a client point of the host.
  platform::TPoint Screen(int x, int y) const { return {host_->Left() + x, host_->Top() + y}; }
  void MoveTo(int x, int y) { desktop().InjectMouse(platform::MouseAction::Move, platform::MouseButton::None, Screen(x, y)); }

  // What the host window showed last (premultiplied B, G, R, A).
  const platform::LayeredFrame& LastFrame() {
    const auto* w = desktop().Window(host_->Handle());
    static const platform::LayeredFrame none;
    return w && w->Frame ? *w->Frame : none;
  }
  std::uint32_t FramePixel(int x, int y) {
    const auto& f = LastFrame();
    const std::uint8_t* p = &f.Pixels[(static_cast<std::size_t>(y) * f.Width + x) * 4];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
  // Messages of `msg` waiting for the host.
  int Waiting(platform::UINT msg) {
    int n = 0;
    for (const auto& r : windows().queue().Records())
      if (r.Window == host_->Handle() && r.Message.Msg == msg) ++n;
    return n;
  }

  platform::ComponentPtr<platform::TForm> host_;
  layers::TLayerForm* form_ = nullptr;
  EventLog log_;
};

// The B,G,R,A pixel at (x, y) as one little-endian word.
inline std::uint32_t PixelAt(const imaging::TBitmap32& b, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x, 4);
  return v;
}

inline std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

}  // namespace layers_test
