#include "layers/custom_layer_control.h"

#include <algorithm>
#include <cstdint>

#include "imaging/raster.h"
#include "layers/effect_list.h"
#include "layers/effect_object.h"
#include "layers/layer_form.h"
#include "layers/layer_messages.h"
#include "platform/runtime/errors.h"
#include "platform/windows/rect_math.h"
#include "platform/windows/cursor.h"

namespace layers {

namespace {
// Counts up before returning, so the first control gets 1 and 0 is not handed out as a token.
std::uintptr_t NextEffectToken() {
  static std::uintptr_t last = 0;
  return ++last;
}

// Every run of the control leaves the scheduler, without end events: a run must never
// outlive its control or stay with a form the control has left.
void DropRuns(TCustomLayerForm* form, const TCustomLayerControl* control) {
  TEffectList* list = form ? form->EffectList() : nullptr;
  if (!list) return;
  // FreeEffect takes one run per call, hence the loop. With five runs listed, two of them this
  // control's, two rounds free them and the third test of HasEffect ends it. The count taken at
  // the start bounds the rounds even if a DoneEffect override starts another run.
  for (int left = list->Count(); left > 0 && list->HasEffect(control); --left) list->FreeEffect(control);
}
}  // namespace

const platform::ClassInfo& TCustomLayerControl::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TCustomLayerControl>("TCustomLayerControl", &platform::TGraphicControl::StaticClass())
          .Integer("AlphaValue", &TCustomLayerControl::AlphaValue, &TCustomLayerControl::SetAlphaValue, 255)
          .Component<TCustomLayerForm>("LayerForm", &TCustomLayerControl::LayerForm, &TCustomLayerControl::SetLayerForm)
          .Build();
  return info;
}

TCustomLayerControl::TCustomLayerControl(platform::TComponent* AOwner)
    : platform::TGraphicControl(AOwner),
      FLayerBitmap(std::make_unique<imaging::TBitmap32>()),
      FImagesLink(std::make_unique<imaging::TChangeLink>()),
      FControlLink(std::make_unique<TLayerControlLink>(this)),
      FFormLink(std::make_unique<TLayerFormLink>(this)),
      FEffectToken(NextEffectToken()) {
  // Bound to the overrides of the actual class: the calls are virtual.
  FImagesLink->OnChange = [this] { StartEffect(); };
  FControlLink->OnChange = [this] { StartEffect(); };
  FFormLink->OnPaint = [this] { Paint(); };
  FFormLink->OnHitTest = [this](TCustomLayerForm* form, platform::TPoint p) { return HitTest(form, p); };
}

TCustomLayerControl::~TCustomLayerControl() {
  FLayerBitmap.reset();
  FImagesLink.reset();  // leaves the image list
  FControlLink.reset();
  FFormLink.reset();
  // Followers that never asked to be told (a link added by hand) must not point here.
  for (TLayerControlLink* link : FLinks) link->Target = nullptr;
  FLinks.clear();
}

void TCustomLayerControl::BeforeDestruction() {
  if (!IsDestroying() && FLayerForm) {
    DropRuns(FLayerForm, this);
    // The form must not keep a pointer to a control that is going away.
    if (FLayerForm->CurrentControl() == this) FLayerForm->ClearCurrentControl();
  }
  platform::TGraphicControl::BeforeDestruction();
}

void TCustomLayerControl::SetMouseOver(bool Value) {
  // SetField stores the value and answers whether it changed, so at design time MouseOver still
  // follows the mouse while the events stay silent.
  if (!platform::SetField(FMouseOver, Value) || IsDesigning()) return;
  if (Value)
    DoMouseEnter();
  else
    DoMouseLeave();
}

void TCustomLayerControl::UpdateLayer() {
  // A hidden control passes an empty rectangle because it is drawn nowhere now; only the place it
  // was drawn before is left to compose.
  if (FLayerForm) FLayerForm->InvalidateLink(*FFormLink, Visible() ? DeviceBounds() : platform::TRect{});
}

void TCustomLayerControl::StartEffect() {
  if (!FLayerForm || !FLayerForm->EffectList()) return;
  auto effect = std::make_unique<TEffectObject>(this);
  effect->SetRunning(true);
  // Ownership goes to the scheduler. The first step runs inside this call unless a pass is already
  // stepping, so the handlers it reaches may have destroyed this control by the time it returns;
  // keep this the last statement.
  FLayerForm->EffectList()->AddEffect(std::move(effect), true);
}

void TCustomLayerControl::DoMouseEnter() { OnMouseEnter(this); }

void TCustomLayerControl::DoMouseLeave() { OnMouseLeave(this); }

bool TCustomLayerControl::DrawImage(const imaging::TBitmap32& Source, imaging::TBitmap32& Dest) {
  platform::TRect dest, source;
  CalcImageRects(dest, source, 0, 0, Source);
  // Source may cover only part of Dest, so without the clearing the previous picture would remain
  // around it.
  if (!imaging::FillColorA32(Dest, 0, 0)) return false;
  return imaging::DrawAlphaBlend32(Source, Dest, source, dest);
}

platform::TRect TCustomLayerControl::DeviceBounds() const {
  return FLayerForm ? FLayerForm->DeviceRect(BoundsRect()) : BoundsRect();
}

void TCustomLayerControl::CalcImageRects(platform::TRect& Dest, platform::TRect& Source, int ShiftX, int ShiftY,
                                         const imaging::TBitmap32& Picture) const {
  const int w = Picture.Width();
  const int h = Picture.Height();
  Source = {0, 0, w, h};
  const platform::TRect device = DeviceBounds();
  const platform::TPoint at = ImageStatePosition(FImageState, device.Width(), device.Height(), w, h);
  // The sums are made in 64 bits, so a large shift cannot overflow before Saturated brings them
  // back into range. For a 20 by 10 picture anchored at (40, 20) and shifted by (2, 2), Dest
  // becomes {42, 22, 62, 32}.
  const std::int64_t left = std::int64_t{at.X} + ShiftX;
  const std::int64_t top = std::int64_t{at.Y} + ShiftY;
  using platform::Saturated;
  Dest = {Saturated(left), Saturated(top), Saturated(left + w), Saturated(top + h)};
}

void TCustomLayerControl::ShowPopupMenu() {
  platform::TPoint cursor;
  // The cursor is asked for last, only once there is a menu that may open by itself.
  if (!FPopupMenu || !FPopupMenu->AutoPopup() || !platform::GetCursorPos(cursor)) return;
  FPopupMenu->SetPopupComponent(this);
  // Handlers served while the menu is open may destroy this control: nothing of it is
  // touched once the menu is up.
  FPopupMenu->Popup(cursor.X, cursor.Y);
}

void TCustomLayerControl::InitEffect(TEffectObject*) {}

bool TCustomLayerControl::DoPaintEffect(TEffectObject*) {
  // The step drew the picture anew: where it says it changed it, if it says and the control
  // stands where it was last composed at its picture's size; all of it otherwise.
  const platform::TRect at = DeviceBounds();
  if (FHasStepArea && FLayerForm && !IsDesigning() && Visible() && FFormLink->Painted == at &&
      FLayerBitmap->Width() == at.Width() && FLayerBitmap->Height() == at.Height())
    FLayerForm->Invalidate(platform::IntersectRects(
        {at.Left + FStepArea.Left, at.Top + FStepArea.Top, at.Left + FStepArea.Right, at.Top + FStepArea.Bottom}, at));
  else
    UpdateLayer();
  FHasStepArea = false;
  // A follower's StartEffect may change this list (by index, size read anew) or destroy
  // this control (nothing of it is touched after that).
  const std::weak_ptr<const int> life = Life();
  for (std::size_t i = 0; i < FLinks.size(); ++i) {
    FLinks[i]->DoChange();
    if (life.expired()) break;
  }
  return false;
}

void TCustomLayerControl::DoneEffect(TEffectObject*) {}

bool TCustomLayerControl::IsTransparentPoint(int X, int Y) {
  // A point outside the control answers false, which means "not transparent" and not "inside";
  // HitTest therefore checks the bounds itself first.
  if (!ClientRect().Contains({X, Y})) return false;
  if (!FLayerForm || FLayerForm->Scale() == 1.0) return FLayerBitmap->IsTransparent(X, Y);
  // The device pixels under the logical one: the X server takes the mouse by device pixel,
  // so a logical pixel with any of them shown is shown.
  const platform::TRect origin = DeviceBounds();
  // At scale 2, logical pixel (3, 4) of a control at (10, 20) covers surface pixels 26 to 27
  // across and 48 to 49 down. Less the control's origin (20, 40), these are bitmap pixels 6 to 7
  // and 8 to 9.
  const platform::TRect span = FLayerForm->DeviceRect({Left() + X, Top() + Y, Left() + X + 1, Top() + Y + 1});
  for (int y = span.Top; y < span.Bottom; ++y)
    for (int x = span.Left; x < span.Right; ++x) {
      const int bx = x - origin.Left, by = y - origin.Top;
      // Beyond the picture counts as shown, as at scale 1.
      if (!FLayerBitmap->IsTransparent(bx, by)) return false;
    }
  return true;
}

bool TCustomLayerControl::HitTest(TCustomLayerForm*, platform::TPoint APoint) {
  if (!Visible() || !BoundsRect().Contains(APoint)) return false;
  // The point comes in the form's coordinates and is made relative to the control here. Without
  // EnableAlpha the whole rectangle takes the mouse, whatever the picture shows.
  return !(FEnableAlpha && IsTransparentPoint(APoint.X - Left(), APoint.Y - Top()));
}

void TCustomLayerControl::Paint() {
  if (!FLayerForm || !FLayerForm->Active() || !Visible()) return;
  const imaging::TBitmap32& picture = *FLayerBitmap;
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  const platform::TRect at = DeviceBounds();
  const platform::TRect clip = FLayerForm->PaintClip();
  if (platform::IsEmptyRect(platform::IntersectRects(at, clip))) return;
  // At its own size, first into a clip nothing has been drawn into yet: clear and picture in
  // one write.
  if (FLayerForm->ClearPending() && picture.Width() == at.Width() && picture.Height() == at.Height() &&
      imaging::DrawOverClear32(picture, FLayerForm->SurfaceToCover(), at.Left, at.Top, FAlphaValue, clip)) {
    FLayerForm->PaintClipCovered();
    return;
  }
  imaging::DrawAlphaBlend32(picture, FLayerForm->Surface(), picture.BoundsRect(), at, FAlphaValue, clip);
}

void TCustomLayerControl::SetAlphaValue(std::uint8_t Value) {
  // Alpha is applied by Paint and is not part of the layer bitmap, so a new frame is enough and no
  // run is needed.
  if (platform::SetField(FAlphaValue, Value)) UpdateLayer();
}

void TCustomLayerControl::SetImages(imaging::TBitmaps32List* Value) {
  // Done even when the same list is set again, so the link is taken out before it is registered
  // anew.
  if (FImages) FImages->UnRegisterChanges(FImagesLink.get());
  FImages = Value;
  if (Value) {
    Value->RegisterChanges(FImagesLink.get());
    FreeNotification(Value);
  }
  StartEffect();
}

void TCustomLayerControl::SetImageState(TImageState Value) {
  if (platform::SetField(FImageState, Value)) StartEffect();
}

void TCustomLayerControl::SetPopupMenu(platform::TPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value) FreeNotification(Value);
}

void TCustomLayerControl::SetLayerForm(TCustomLayerForm* Value) {
  TCustomLayerForm* old = FLayerForm;
  if (old) {
    old->RemoveLink(FFormLink.get());
    // Setting the same form again keeps the runs in progress. For another form they are dropped
    // before FLayerForm changes, so a DoneEffect override still finds the old form in LayerForm.
    if (old != Value) DropRuns(old, this);
  }
  FLayerForm = Value;
  if (Value) {
    Value->AddLink(FFormLink.get());
    FreeNotification(Value);
  }
  StartEffect();
}

void TCustomLayerControl::SetLinkedControl(TCustomLayerControl* Value) {
  // Checked before anything is touched, so the control followed so far stays linked when this
  // throws.
  if (Value == this) throw platform::Exception("Only not Self");
  if (FLinkedControl) FLinkedControl->RemoveControlLink(FControlLink.get());
  FLinkedControl = Value;
  if (Value) {
    FControlLink->Target = Value;
    Value->AddControlLink(FControlLink.get());
    FreeNotification(Value);
  }
  StartEffect();
}

void TCustomLayerControl::AddControlLink(TLayerControlLink* ALink) {
  if (!ALink) return;
  ALink->Target = this;
  FLinks.push_back(ALink);
}

void TCustomLayerControl::RemoveControlLink(TLayerControlLink* ALink) {
  const auto it = std::find(FLinks.begin(), FLinks.end(), ALink);
  // A link that is not listed keeps its Target, since it may belong to another control.
  if (it == FLinks.end()) return;
  (*it)->Target = nullptr;
  FLinks.erase(it);
}

void TCustomLayerControl::Loaded() {
  platform::TGraphicControl::Loaded();
  // Set before the run starts, so a StartEffect override that asks IsLoaded already sees true.
  FIsLoaded = true;
  StartEffect();
}

// The setters are used instead of plain nulling because they also take this control's links out of
// the leaving component. They call into that component, so it must still be usable when the notice
// arrives. The menu holds no link, so its pointer is simply cleared.
void TCustomLayerControl::Notification(platform::TComponent* AComponent, platform::TOperation Operation) {
  platform::TGraphicControl::Notification(AComponent, Operation);
  if (Operation != platform::TOperation::opRemove || !AComponent) return;
  // One of them at most; a setter's run may end with this control gone, so nothing follows it.
  if (AComponent == FImages)
    SetImages(nullptr);
  else if (AComponent == FLinkedControl)
    SetLinkedControl(nullptr);
  else if (AComponent == FLayerForm)
    SetLayerForm(nullptr);
  else if (AComponent == FPopupMenu)
    FPopupMenu = nullptr;
}

std::uintptr_t TCustomLayerControl::KeepEffectEnd() {
  constexpr std::size_t kMostWaiting = 64;
  if (FEndsWaiting.size() == kMostWaiting) FEndsWaiting.pop_front();
  FEndsWaiting.emplace_back(++FLastEnd, OnEffectEnd);
  return FLastEnd;
}

void TCustomLayerControl::WndProc(platform::TMessage& Message) {
  switch (Message.Msg) {
    case LM_EFFECTBEGIN: OnEffectBegin(this); break;
    case LM_EFFECTEND: {
      if (Message.LParam == 0) {
        OnEffectEnd(this);
        break;
      }
      const auto serial = static_cast<std::uintptr_t>(Message.LParam);
      platform::TNotifyEvent handler;
      while (!FEndsWaiting.empty() && FEndsWaiting.front().first <= serial) {
        if (FEndsWaiting.front().first == serial) handler = std::move(FEndsWaiting.front().second);
        FEndsWaiting.pop_front();
      }
      handler(this);
      break;
    }
    default: platform::TGraphicControl::WndProc(Message); break;
  }
}

}  // namespace layers
