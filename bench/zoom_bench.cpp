// Zoom rows: one zoom step of a 125 x 125 button (the picture scaled anew, the button's
// picture cleared and the scaled one blended in) against the baseline scalers doing only the
// scaling, and one whole 20-step zoom run through the product's own path: the state change,
// the scheduler's passes from the queue, every step, and a composed and presented frame per
// pass, on the simulated desktop.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_pictures.h"
#include "bench_table.h"
#include "imaging/bitmaps32_list.h"
#include "layers/effect_object.h"
#include "layers/layer_form.h"
#include "layers/layer_messages.h"
#include "layers/stretch_button_layer_control.h"
#include "ours.h"
#include "platform/components/form.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/windows/window_system.h"
#include "scale_baselines.h"

namespace bench {

namespace {

constexpr int kPictureSide = 128;
constexpr float kRest = 0.75f;
constexpr float kRaised = 1.0f;
constexpr float kMiddle = 0.875f;  // the middle of a run: 128 -> 112
constexpr int kSteps = 20;

// The simulated desktop, keeping no frames: a measurement of thousands of runs must not
// keep every picture shown.
class QuietDesktop : public platform::SimulatedDesktop {
 public:
  bool PresentLayered(platform::HWND, const platform::LayeredFrame&) override { return true; }
};

// The launcher's window in its expanded look: the panel and six zoom buttons at rest.
class Dock {
 public:
  Dock() {
    // The window system is one per process: another row's window may have installed it.
    if (!platform::WindowSystem::Exists()) {
      auto desktop = std::make_unique<QuietDesktop>();
      desktop->SetSingleMonitor(1920, 1080, 40);
      windows_ = std::make_unique<platform::WindowSystem>(std::move(desktop));
    }
    desktop_ = dynamic_cast<platform::SimulatedDesktop*>(&platform::WindowSystem::Current().desktop());
    if (!desktop_) throw std::logic_error("the zoom rows need the simulated desktop");
    host_ = platform::MakeComponent<platform::TForm>(nullptr);
    host_->SetBounds(0, 194, 353, 652);
    host_->Show();
    form_ = platform::NewComponent<layers::TLayerForm>(*host_);
    // Counts the frames composed for this window.
    host_->WindowProc = [this, layerForm = host_->WindowProc](platform::TMessage& m) {
      if (m.Msg == layers::LM_REDRAW) ++frames_;
      layerForm(m);
    };
    list_ = platform::NewComponent<imaging::TBitmaps32List>(*host_);
    auto* panel = platform::NewComponent<layers::TCustomLayerControl>(*host_);
    panel->SetBounds(0, 26, 73, 591);
    Load(panel->LayerBitmap(), MakePanel(73, 591));
    panel->SetLayerForm(form_);
    for (int i = 0; i < 6; ++i) {
      Load(*list_->Images()->Add()->Bitmap32(), MakeIcon(kPictureSide, kPictureSide, 20 + i));
      auto* b = platform::NewComponent<layers::TStretchButtonLayerControl>(*host_);
      b->SetBounds(13, 19 + 99 * i, 125, 125);
      b->SetImageState(layers::isLeft);
      b->SetImages(list_);
      layers::TStretchButton& e = *b->Effect();
      e.SetEffectCountStep(kSteps);
      e.SetStretchNormal(kRest);
      e.SetStretchOver(kRaised);
      e.SetStretchDown(kRaised);
      e.SetImage(i);
      b->SetLayerForm(form_);
      buttons_[i] = b;
    }
    // Stored forms hold the layer form after its controls: the first runs are one step each.
    for (auto* b : buttons_) b->Loaded();
    form_->Loaded();
    Pump();
  }
  ~Dock() {
    host_.reset();
    Pump();
  }

  layers::TStretchButtonLayerControl* Button(int i) const { return buttons_[i]; }
  void Pump() { desktop_->Pump(); }
  long Frames() const { return frames_; }

 private:
  platform::SimulatedDesktop* desktop_ = nullptr;
  long frames_ = 0;
  std::unique_ptr<platform::WindowSystem> windows_;
  platform::ComponentPtr<platform::TForm> host_;
  layers::TLayerForm* form_ = nullptr;
  imaging::TBitmaps32List* list_ = nullptr;
  layers::TStretchButtonLayerControl* buttons_[6] = {};
};

// One zoom step of `button` at a fixed scale: what every step of a run costs, without the
// scheduler around it.
class OneStep {
 public:
  explicit OneStep(layers::TStretchButtonLayerControl* button) : button_(button) {
    layers::TStretchButton& e = *button->Effect();
    e.ImageIndex = e.Image();
    e.StartScale = kRest;
    e.TargetScale = kMiddle;
    e.Animated = false;  // the step paints the target scale
    run_ = std::make_unique<layers::TEffectObject>(button);
  }
  // The form's store of scaled pictures emptied first: the step scales, as the first step
  // at a size does.
  void Step() {
    button_->LayerForm()->ScaledPictures().Clear();
    button_->DoPaintEffect(run_.get());
  }

 private:
  layers::TStretchButtonLayerControl* button_;
  std::unique_ptr<layers::TEffectObject> run_;
};

}  // namespace

void RegisterZoomRows() {
  // One window for the process: the benchmarks keep references.
  static Dock dock;
  static OneStep step(dock.Button(1));
  static Picture source = MakeIcon(kPictureSide, kPictureSide, 21);
  const int middle = static_cast<int>(kPictureSide * kMiddle);

  // The step measured must draw what a step in the middle of a run draws.
  step.Step();
  const std::string drawn = std::to_string(dock.Button(1)->LayerBitmap().Width()) + "x" +
                            std::to_string(dock.Button(1)->LayerBitmap().Height());
  AddMeasurement("zoom step|ours", [](benchmark::State& state) {
    for (auto _ : state) step.Step();
  });
  Row stepRow{"zoom step 128x128->112x112 in a 125x125 button",
              RowKind::ZoomStep,
              "zoom step|ours",
              {},
              {"ours: scale (nothing kept), clear, blend into the " + drawn + " picture; baselines: the scale only"},
              {}};
  for (NamedScaler& b : HighQualityBicubicBaselines()) {
    const std::string key = "zoom step|" + b.label;
    AddMeasurement(key, [fn = std::move(b.fn), middle](benchmark::State& state) {
      for (auto _ : state) fn(source, middle, middle, nullptr);
    });
    stepRow.baselines.push_back({b.label, key});
  }
  AddRow(std::move(stepRow));

  // A whole run, alternately up and down, each from rest to rest.
  layers::TStretchButtonLayerControl* runner = dock.Button(3);
  const long before = dock.Frames();
  runner->Effect()->SetStretchNormal(kRaised);
  dock.Pump();
  const long frames = dock.Frames() - before;
  if (runner->Effect()->CurrentScale != kRaised) throw std::logic_error("the zoom run did not reach its target");
  AddMeasurement("zoom run|ours", [runner](benchmark::State& state) {
    Dock& d = dock;
    for (auto _ : state) {
      // Every run scales its sizes anew, as the first run after a start does.
      runner->LayerForm()->ScaledPictures().Clear();
      const float current = runner->Effect()->StretchNormal();
      runner->Effect()->SetStretchNormal(current == kRaised ? kRest : kRaised);
      d.Pump();
    }
  });
  AddRow({"zoom run: 20 steps of one button, layer form",
          RowKind::ZoomRun,
          "zoom run|ours",
          {},
          {std::to_string(frames) + " frames of 353x652 composed and presented, every size scaled; goal < 5000 us"},
          {}});
}

}  // namespace bench
