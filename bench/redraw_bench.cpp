/*
 * Builds a layer form on a simulated desktop and drives it frame by frame. The constructor sets up
 * desktop, window system, host form and one layer control per scene layer, pumps the desktop for
 * the first frame, and keeps a copy of that frame. Redraw recomposes everything, RedrawZoomStep
 * reports up to three buttons as changed before redrawing, and Present sends the kept copy without
 * composing. The desktop stores a single frame, which Shown copies out.
 */
#include "redraw_bench.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame_scene.h"
#include "ours.h"
#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"
#include "platform/components/form.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/graphics/image.h"
#include "platform/windows/layered_window.h"
#include "platform/windows/window_system.h"

namespace bench {

namespace gfx = platform::graphics;

// The third button, at y 217, is the translucent one. Buttons start 99 rows apart and are 125
// high, so each overlaps the next by 26 rows.
FrameScene MakeRedrawScene() {
  FrameScene scene;
  scene.layers.push_back({MakePanel(73, 591), 0, 26, 255});
  for (int i = 0; i < 6; ++i) scene.layers.push_back({MakeIcon(125, 125, 10 + i), 13, 19 + 99 * i, i == 2 ? 220 : 255});
  return scene;
}

namespace {

// The simulated desktop, showing only the last frame: a measurement of thousands of frames
// must not keep them all. Like the real desktop it hands out its own storage for the
// window's picture, so that presenting copies nothing more.
class ShowingDesktop : public platform::SimulatedDesktop {
 public:
  platform::LayeredFrame* LayeredBuffer(platform::HWND, int width, int height) override {
    // Widening before the multiplication keeps it out of int; after the first frame of a size,
    // resize has nothing to allocate.
    shown.Pixels.resize(static_cast<std::size_t>(width) * height * 4);
    return &shown;
  }
  bool PresentLayered(platform::HWND, const platform::LayeredFrame&) override { return true; }
  platform::LayeredFrame shown;
};

}  // namespace

struct OursRedraw::State {
  // Not owned: windows holds the desktop, so this pointer is valid only until windows is reset.
  ShowingDesktop* desktop = nullptr;
  std::unique_ptr<platform::WindowSystem> windows;
  platform::ComponentPtr<platform::TForm> host;
  layers::TLayerForm* form = nullptr;
  std::vector<layers::TCustomLayerControl*> buttons;
  gfx::DeviceBitmap32 converted;
};

OursRedraw::OursRedraw(const FrameScene& scene) : m_state(std::make_unique<State>()) {
  auto desktop = std::make_unique<ShowingDesktop>();
  desktop->SetSingleMonitor(1920, 1080, 40);
  m_state->desktop = desktop.get();
  m_state->windows = std::make_unique<platform::WindowSystem>(std::move(desktop));
  m_state->host = platform::MakeComponent<platform::TForm>(nullptr);
  m_state->host->SetBounds(0, 194, scene.width, scene.height);
  m_state->host->Show();
  m_state->form = platform::NewComponent<layers::TLayerForm>(*m_state->host);
  for (const Placed& l : scene.layers) {
    auto* control = platform::NewComponent<layers::TCustomLayerControl>(*m_state->host);
    control->SetBounds(l.x, l.y, l.picture.width, l.picture.height);
    control->SetAlphaValue(static_cast<std::uint8_t>(l.alpha));
    Load(control->LayerBitmap(), l.picture);
    control->SetLayerForm(m_state->form);
    // Leaves out the panel, the first layer; comparing addresses works because l is a reference
    // into scene.layers.
    if (&l != &scene.layers.front()) m_state->buttons.push_back(control);
  }
  m_state->form->Loaded();
  // The registrations' effect runs and the first frame.
  m_state->desktop->Pump();
  m_state->converted.SetSize(scene.width, scene.height);
  // The smaller of the two sizes keeps the copy within both buffers.
  std::memcpy(m_state->converted.Data(), m_state->desktop->shown.Pixels.data(),
              std::min(m_state->desktop->shown.Pixels.size(), std::size_t(scene.width) * scene.height * 4));
}

OursRedraw::~OursRedraw() {
  // The host goes first, while the window system it was created under still exists.
  m_state->host.reset();
  m_state->windows.reset();
}

void OursRedraw::Redraw() {
  m_state->form->InvalidateAll();
  m_state->form->Redraw();
}

void OursRedraw::RedrawZoomStep() {
  // The hovered button and its neighbours; each step reports its cell.
  for (std::size_t i = 1; i <= 3 && i < m_state->buttons.size(); ++i) m_state->buttons[i]->UpdateLayer();
  m_state->form->Redraw();
}

void OursRedraw::Present() {
  const gfx::DeviceBitmap32& b = m_state->converted;
  platform::UpdateLayeredWindow(m_state->host->Handle(), b.Data(), b.Width(), b.Height(), b.Stride(), 255);
}

Picture OursRedraw::Shown() const {
  const platform::LayeredFrame& f = m_state->desktop->shown;
  Picture p(f.Width, f.Height);
  if (!f.Pixels.empty()) std::memcpy(p.px.data(), f.Pixels.data(), f.Pixels.size());
  return p;
}

}  // namespace bench
