// The layer form's data, creation, loading and destruction, its links and requests, and the
// composition of one frame.
#include "layers/layer_form.h"

#include <algorithm>
#include <climits>

#include "imaging/layered_support.h"
#include "imaging/raster.h"
#include "layers/custom_layer_control.h"
#include "layers/image_layer_control.h"
#include "layers/layer_messages.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/components/class_info.h"
#include "platform/graphics/image.h"
#include "platform/runtime/errors.h"
#include "platform/windows/layered_window.h"
#include "platform/windows/rect_math.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"

namespace layers {

namespace {

// The present parameters all layer forms share: written by every constructor and before
// every present, read only by the present that follows.
struct TBlendFunction {
  std::uint8_t BlendOp = 0;              // source-over
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 255;
  std::uint8_t AlphaFormat = 1;          // per-pixel alpha
};
TBlendFunction g_blend;
platform::TPoint g_sourceOrigin;
struct {
  int cx = 0;
  int cy = 0;
} g_size;

const std::vector<std::string> kFormStateNames = {"fsLeft",   "fsLeftTop", "fsTop",        "fsTopRight", "fsRight",
                                                  "fsRightBottom", "fsBottom", "fsBottomLeft", "fsCenter", "fsDefault"};

// Saturating: a count that wrapped to 0 would drop the request.
void Increment(int& pending) {
  if (pending < INT_MAX) ++pending;
}

}  // namespace

// --- classes for the stored forms ---

const platform::ClassInfo& TCustomLayerForm::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TCustomLayerForm>("TCustomLayerForm", &platform::TComponent::StaticClass()).Build();
  return info;
}

const platform::ClassInfo& TLayerForm::StaticClass() {
  using C = TCustomLayerForm;
  static const platform::ClassInfo info =
      platform::ClassBuilder<TLayerForm>("TLayerForm", &TCustomLayerForm::StaticClass())
          .Creatable()
          .Integer("AlphaValue", &C::AlphaValue, &C::SetAlphaValue)
          .Enumeration("FormMinimizedState", &C::FormMinimizedState, &C::SetFormMinimizedState, kFormStateNames,
                       fsDefault)
          .Enumeration("FormNormalState", &C::FormNormalState, &C::SetFormNormalState, kFormStateNames, fsDefault)
          .String("Hint", &C::Hint, &C::SetHint)
          .Boolean("ShowHint", &C::ShowHint, &C::SetShowHint, true)
          .Object("Icon", &C::Icon)
          // Declared True although a new layer form starts with False: a form that wants
          // False stores it, one that leaves it out loads False.
          .Boolean("IconVisible", &C::IconVisible, &C::SetIconVisible, true)
          .Integer("ImageMinimize", &C::ImageMinimize, &C::SetImageMinimize)
          .Component<imaging::TBitmaps32List>("Images", &C::Images, &C::SetImages)
          .Boolean("Magnetic", &C::Magnetic, &C::SetMagnetic)
          .Integer("MagneticSize", &C::MagneticSize, &C::SetMagneticSize)
          .Event<platform::TNotifyEvent>("OnChangeCurrentControl", &C::OnChangeCurrentControl)
          .Event<platform::TNotifyEvent>("OnClick", &C::OnClick)
          .Event<platform::TNotifyEvent>("OnDblClick", &C::OnDblClick)
          .Build();
  return info;
}

void RegisterLayerClasses() {
  platform::RegisterClass(TLayerForm::StaticClass());
  platform::RegisterClass(TImageLayerControl::StaticClass());
  platform::RegisterClass(TStretchButtonLayerControl::StaticClass());
  platform::RegisterClass(TTextLayerControl::StaticClass());
}

namespace {
const bool registered = (RegisterLayerClasses(), true);
}  // namespace

// --- creation, loading, destruction ---

TCustomLayerForm::TCustomLayerForm(platform::TComponent* AOwner) : platform::TComponent(AOwner) {
  if (!imaging::LoadUpdateLayeredWindow()) throw platform::Exception("Only for Win2k");
  auto* host = dynamic_cast<platform::TForm*>(AOwner);
  if (!host) throw platform::Exception("Parent must be a Form");
  // This one is not in the owner's list yet: it counts as the 1.
  int count = 1;
  for (int i = 0; i < AOwner->ComponentCount(); ++i)
    if (dynamic_cast<TCustomLayerForm*>(AOwner->Components(i))) ++count;
  if (count > 1) throw platform::Exception("There is more TLayerForm at Form");

  try {
    g_blend = TBlendFunction{};
    g_sourceOrigin = {};
    FHostForm = host;
    FSurface = std::make_unique<imaging::TBitmap32>();
    FImagesLink = std::make_unique<imaging::TChangeLink>();
    FImagesLink->OnChange = [this] { ImagesChange(); };
    FEffectList = std::make_unique<TEffectList>(this);
    platform::WindowParams params;
    params.kind = platform::WindowParams::Kind::Utility;
    FUtilWindow = platform::CreateWindowHandle(params, [this](platform::TMessage& m) { UtilWindowProc(m); });
    FIcon = std::make_unique<platform::TIcon>();
    FTrayData.hWnd = FUtilWindow;
    FTrayData.uID = 1;
    FTrayData.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    FTrayData.uCallbackMessage = LM_TRAYICON;

    FOldWindowProc = host->WindowProc;
    host->WindowProc = [this](platform::TMessage& m) { HostWindowProc(m); };

    if (!host->IsDesigning()) host->SetBorderStyle(platform::bsNone);
  } catch (...) {
    TearDown();
    throw;
  }
}

TCustomLayerForm::~TCustomLayerForm() { TearDown(); }

// Copes with every field still at its zero value, so a failed construction uses it too.
void TCustomLayerForm::TearDown() noexcept {
  if (FHoverTimer && FUtilWindow && platform::WindowSystem::Exists()) platform::KillTimer(FUtilWindow, FHoverTimer);
  FHoverTimer = 0;
  if (FHostForm) {
    try {
      if (FHostForm->IsDestroying()) {
        // The host is going: take the icon away without showing the host again.
        if (FIconVisible && platform::WindowSystem::Exists()) platform::Shell_NotifyIconA(platform::NIM_DELETE, &FTrayData);
        FIconVisible = false;
      } else {
        SetIconVisible(false);
      }
    } catch (...) {
    }
    FHostForm->WindowProc = FOldWindowProc;
  }
  if (FEffectList) {
    FEffectList->ClearEffect();
    FEffectList.reset();
  }
  while (!FLinks.empty()) RemoveLink(FLinks.back());
  FImagesLink.reset();
  FSurface.reset();
  FIcon.reset();
  if (FUtilWindow && platform::WindowSystem::Exists()) {
    try {
      platform::DestroyWindow(FUtilWindow);
    } catch (...) {
    }
  }
  FUtilWindow = 0;
  FHostForm = nullptr;
  FActive = false;
}

void TCustomLayerForm::Loaded() {
  platform::TComponent::Loaded();
  if (IsDesigning() || !FHostForm || FHostForm->IsDesigning()) return;
  FActive = true;
  FNormalPos = {FHostForm->Left(), FHostForm->Top()};
  SetClientSize({FHostForm->ClientWidth(), FHostForm->ClientHeight()});
  // The controls loaded before the form drew themselves at scale 1.
  CheckScale();
  RequestRedraw();
}

void TCustomLayerForm::SetClientSize(platform::TPoint Size) {
  FClientSize = Size;
  FSurface->SetSize(platform::DeviceCoordinate(Size.X, FScale), platform::DeviceCoordinate(Size.Y, FScale));
  FDamage.SetBounds({0, 0, FSurface->Width(), FSurface->Height()});
}

void TCustomLayerForm::CheckScale() {
  if (!FActive) return;
  const double scale = platform::WindowScale(HostHandle());
  if (scale == FScale) return;
  FScale = scale;
  // The same pictures at the new scale take scale squared times the bytes.
  FScaledPictures.SetBudget(
      static_cast<std::size_t>(imaging::TScaledPictures::DefaultBudget * std::max(1.0, scale * scale)));
  if (FDisplayState == TDisplayState::Normal) SetClientSize(FClientSize);
  OnScaleChange(this);
  // Every picture is drawn anew at the new scale, from a clear one of the new size (a fade
  // keeps the size its picture has); by index, the size read anew (a handler may remove
  // controls).
  for (std::size_t i = 0; i < FLinks.size(); ++i)
    if (TCustomLayerControl* control = FLinks[i]->Control) {
      const platform::TRect device = control->DeviceBounds();
      control->LayerBitmap().SetSize(device.Width(), device.Height());
      control->StartEffect();
    }
  InvalidateAll();
}

void TCustomLayerForm::Notification(platform::TComponent* AComponent, platform::TOperation Operation) {
  platform::TComponent::Notification(AComponent, Operation);
  if (Operation != platform::TOperation::opRemove || !AComponent) return;
  if (AComponent == FImages) SetImages(nullptr);
  // The current control went away: forgotten without events.
  if (AComponent == FCurrentControl) ClearCurrentControl();
}

platform::HWND TCustomLayerForm::HostHandle() const { return FHostForm ? FHostForm->Handle() : 0; }

// --- property setters ---

void TCustomLayerForm::SetAlphaValue(std::uint8_t Value) {
  if (platform::SetField(FAlphaValue, Value)) InvalidateAll();
}

void TCustomLayerForm::SetFormMinimizedState(TFormState Value) {
  if (platform::SetField(FFormMinimizedState, Value)) RequestReposition();
}

void TCustomLayerForm::SetFormNormalState(TFormState Value) {
  if (platform::SetField(FFormNormalState, Value)) RequestReposition();
}

void TCustomLayerForm::SetHint(const std::string& Value) {
  if (platform::SetField(FHint, Value)) ModifyTrayIcon();
}

void TCustomLayerForm::SetShowHint(bool Value) {
  if (platform::SetField(FShowHint, Value)) ModifyTrayIcon();
}

void TCustomLayerForm::SetIcon(const platform::TIcon* Value) {
  if (Value)
    FIcon->Assign(Value);
  else
    FIcon->SetImage({});
  ModifyTrayIcon();
}

void TCustomLayerForm::SetIconVisible(bool Value) {
  if (!platform::SetField(FIconVisible, Value)) return;
  if (Value)
    AddTrayIcon();
  else
    DeleteTrayIcon();
}

void TCustomLayerForm::SetImageMinimize(std::int32_t Value) {
  if (platform::SetField(FImageMinimize, Value)) InvalidateAll();
}

void TCustomLayerForm::SetImages(imaging::TBitmaps32List* Value) {
  if (FImages) FImages->UnRegisterChanges(FImagesLink.get());
  FImages = Value;
  if (Value) {
    Value->RegisterChanges(FImagesLink.get());
    FreeNotification(Value);
  }
  RequestRedraw();
}

void TCustomLayerForm::SetMagneticSize(std::int32_t Value) {
  if (platform::SetField(FMagneticSize, Value)) RequestReposition();
}

// --- links and requests ---

void TCustomLayerForm::AddLink(TLayerFormLink* ALink) {
  if (!ALink) return;
  ALink->LayerForm = this;
  ALink->Painted = {};
  FLinks.push_back(ALink);
  // Whatever the control shows is composed into the next frame.
  if (ALink->Control) ALink->Control->UpdateLayer();
}

void TCustomLayerForm::RemoveLink(TLayerFormLink* ALink) {
  const auto it = std::find(FLinks.begin(), FLinks.end(), ALink);
  if (it == FLinks.end()) return;
  ALink->LayerForm = nullptr;
  FLinks.erase(it);
  Invalidate(ALink->Painted);
  ALink->Painted = {};
}

void TCustomLayerForm::RequestRedraw() {
  if (!FActive) return;
  FDamage.AddAll();
  Increment(FRedrawPending);
  platform::PostMessage(HostHandle(), LM_REDRAW, 0, 0);
}

void TCustomLayerForm::RequestFrame() {
  if (!FActive || FRedrawPending > 0) return;
  Increment(FRedrawPending);
  platform::PostMessage(HostHandle(), LM_REDRAW, 0, 0);
}

void TCustomLayerForm::Invalidate(const platform::TRect& DeviceRect) {
  if (platform::IsEmptyRect(platform::IntersectRects(DeviceRect, FDamage.Bounds()))) return;
  FDamage.Add(DeviceRect);
  RequestFrame();
}

void TCustomLayerForm::InvalidateAll() {
  FDamage.AddAll();
  RequestFrame();
}

void TCustomLayerForm::InvalidateLink(TLayerFormLink& ALink, const platform::TRect& Now) {
  Invalidate(ALink.Painted);
  ALink.Painted = Now;
  Invalidate(Now);
}

platform::TRect TCustomLayerForm::PaintClip() const {
  if (FPainting) return FPaintClip;
  return {0, 0, FSurface ? FSurface->Width() : 0, FSurface ? FSurface->Height() : 0};
}

void TCustomLayerForm::RequestReposition() {
  if (!FActive) return;
  Increment(FRepositionPending);
  platform::PostMessage(HostHandle(), LM_REPOSITION, 0, 0);
}

void TCustomLayerForm::RequestEffectStep() {
  if (!FActive || FEffectStepPending > 0) return;
  Increment(FEffectStepPending);
  platform::PostMessage(HostHandle(), LM_EFFECTSTEP, 0, 0);
}

void TCustomLayerForm::Compose(const std::vector<platform::TRect>& damage) {
  // Each damaged rectangle bottom to top; by index, the size read anew.
  struct PaintingScope {
    bool& flag;
    bool& clear;
    PaintingScope(bool& f, bool& c) : flag(f), clear(c) { flag = true; }
    ~PaintingScope() { flag = clear = false; }
  } painting(FPainting, FClearPending);
  // Cleared and composed one after the other: where rectangles overlap, the later one
  // composes on a clear surface again, never twice over. The clear waits for the first
  // painter: a picture at its own size writes the clear and itself in one pass.
  for (const platform::TRect& clip : damage) {
    FPaintClip = clip;
    FClearPending = true;
    for (std::size_t i = 0; i < FLinks.size(); ++i) FLinks[i]->DoPaint();
    if (FClearPending) ClearPaintClip();
  }
}

void TCustomLayerForm::ClearPaintClip() {
  FClearPending = false;
  imaging::FillColorA32(*FSurface, FPaintClip, 0, 0);
}

void TCustomLayerForm::Redraw() {
  CheckScale();
  imaging::TBitmap32& surface = *FSurface;
  std::vector<platform::TRect> damage;
  if (FDisplayState == TDisplayState::Normal) {
    FDamage.SetBounds({0, 0, surface.Width(), surface.Height()});
    // A present picture of another size (the minimized picture's, none yet) is no base.
    if (FPresentSize != platform::TPoint{surface.Width(), surface.Height()}) FDamage.AddAll();
    damage = FDamage.Take();
    if (damage.empty()) return;
  } else {
    FDamage.Take();
    if (FImages && FImageMinimize >= 0 && FImageMinimize < FImages->Images()->Count()) {
      // The window takes the picture's size: its pixels are the screen's.
      imaging::CloneBitmap32(*FImages->GetBitmap(FImageMinimize), surface);
      FClientSize = {platform::LogicalLength(surface.Width(), FScale), platform::LogicalLength(surface.Height(), FScale)};
    }
    damage.assign(1, platform::TRect{0, 0, surface.Width(), surface.Height()});
  }

  const platform::HWND wnd = HostHandle();
  platform::SetWindowLongA(wnd, platform::GWL_EXSTYLE,
                           platform::GetWindowLongA(wnd, platform::GWL_EXSTYLE) | platform::WS_EX_LAYERED);

  if (FDisplayState == TDisplayState::Normal) Compose(damage);

  g_blend.SourceConstantAlpha = FAlphaValue;
  g_size = {surface.Width(), surface.Height()};
  bool shown = false;
  if (imaging::UpdateLayeredWindow) {
    // Premultiplied straight into the window's own storage, which keeps the last frame.
    const platform::graphics::Image& image = surface.Image();
    shown = platform::UpdateLayeredWindowStraight(wnd, image.Bits(), static_cast<std::size_t>(image.Stride()),
                                                  g_size.cx, g_size.cy, g_blend.SourceConstantAlpha, FScale, damage);
  }
  FPresentSize = shown ? platform::TPoint{g_size.cx, g_size.cy} : platform::TPoint{};
  // What the window shows is not known now: the next frame is whole.
  if (!shown) FDamage.AddAll();
}

}  // namespace layers
