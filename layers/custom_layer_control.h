#pragma once
// The base of every control a layer form composes: a windowless control that keeps its own
// picture (LayerBitmap), registers with a layer form through its TLayerFormLink (the form
// paints and hit-tests it only through that link), tracks whether it is the form's current
// control, runs effects through the form's scheduler, and may follow another control
// (LinkedControl): every effect step of the followed control restarts the follower's effect.
// It takes its pictures from an image list (Images; every change of the list starts a run),
// anchors them by ImageState, and can open a popup menu at the cursor.
//
// Descendants decide what the picture shows by overriding StartEffect, DrawImage and the
// effect hooks InitEffect, DoPaintEffect and DoneEffect; Paint blends whatever the last step
// left. The virtual operations are declared in their fixed order.
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"
#include "imaging/change_link.h"
#include "layers/image_state.h"
#include "layers/layer_links.h"
#include "platform/components/graphic_control.h"
#include "platform/components/popup_menu.h"

namespace layers {

class TEffectObject;

// An index into an image list's pictures; any negative value means no picture.
using TLayerImageIndex = std::int32_t;

class TCustomLayerControl : public platform::TGraphicControl {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCustomLayerControl(platform::TComponent* AOwner);
  ~TCustomLayerControl() override;

  // --- the control's virtual operations ---
  // Stores the value; on a change fires DoMouseEnter (true) or DoMouseLeave (false), except
  // at design time. Called by the layer form, the leave before the matching enter.
  virtual void SetMouseOver(bool Value);
  // Reports to the layer form that what the control shows changed: where it was drawn and
  // where it is drawn now are composed into the next frame.
  virtual void UpdateLayer();
  // Begins a run with the layer form's scheduler: a new TEffectObject, set running, added
  // with a pass at once. Nothing without a layer form.
  virtual void StartEffect();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  // Clears all of Dest to transparent black and draws Source unscaled at the ImageState
  // anchor; false (nothing drawn) when the clear failed, else the draw's result. Dest keeps
  // its size.
  virtual bool DrawImage(const imaging::TBitmap32& Source, imaging::TBitmap32& Dest);
  // Effect hooks, called by TEffectObject: when the run is made, for every step (answers
  // whether more steps follow; the base tells the followers and answers false), when freed.
  virtual void InitEffect(TEffectObject* AEffectObject);
  virtual bool DoPaintEffect(TEffectObject* AEffectObject);
  virtual void DoneEffect(TEffectObject* AEffectObject);
  // Control-relative logical point: true when (X, Y) lies in the control and every device
  // pixel of LayerBitmap under that logical pixel has alpha 0.
  virtual bool IsTransparentPoint(int X, int Y);
  // Host client point inside the bounds (right and bottom exclusive) of a visible control,
  // and with EnableAlpha not over a transparent pixel. Enabled plays no part.
  virtual bool HitTest(TCustomLayerForm* ALayerForm, platform::TPoint APoint);
  // Blends LayerBitmap into the form's Surface at DeviceBounds with AlphaValue (stretched
  // when its size differs), while the form is active and the control visible; only inside
  // the form's PaintClip.
  virtual void Paint();

  // Where the control's picture lies on the layer form's surface: its bounds in device
  // pixels (its bounds, without a form). LayerBitmap is drawn at this size.
  platform::TRect DeviceBounds() const;
  // Anchors Picture in the control's device rectangle by ImageState, moved by (ShiftX,
  // ShiftY) device pixels: Source is all of the picture, Dest where it lands (never scaled;
  // parts outside the control are left for the drawing to clip). Coordinates beyond the
  // integer range saturate.
  void CalcImageRects(platform::TRect& Dest, platform::TRect& Source, int ShiftX, int ShiftY,
                      const imaging::TBitmap32& Picture) const;
  // Opens PopupMenu at the cursor's screen position for this control, when there is a menu,
  // its AutoPopup is on and the cursor position can be read; nothing otherwise.
  void ShowPopupMenu();

  // --- properties ---
  std::uint8_t AlphaValue() const { return FAlphaValue; }
  void SetAlphaValue(std::uint8_t Value);
  imaging::TBitmap32& LayerBitmap() { return *FLayerBitmap; }
  bool DraggAble() const { return FDraggAble; }
  void SetDraggAble(bool Value) { FDraggAble = Value; }
  bool EnableAlpha() const { return FEnableAlpha; }
  void SetEnableAlpha(bool Value) { platform::SetField(FEnableAlpha, Value); }
  // The image list the pictures come from (not owned). Always re-registers: every change of
  // the list then starts a run, and so does setting it.
  imaging::TBitmaps32List* Images() const { return FImages; }
  void SetImages(imaging::TBitmaps32List* Value);
  imaging::TChangeLink& ImagesLink() { return *FImagesLink; }
  // On a change a run starts.
  TImageState ImageState() const { return FImageState; }
  void SetImageState(TImageState Value);
  // The menu ShowPopupMenu opens (not owned); forgotten when the menu goes.
  platform::TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(platform::TPopupMenu* Value);
  bool MouseOver() const { return FMouseOver; }
  bool IsLoaded() const { return FIsLoaded; }
  // Always re-registers: the control goes to the top of the form's z-order and starts a run.
  // Leaving a form drops the control's runs from that form's scheduler.
  TCustomLayerForm* LayerForm() const { return FLayerForm; }
  void SetLayerForm(TCustomLayerForm* Value);
  // The control followed; itself fails with "Only not Self" and changes nothing.
  TCustomLayerControl* LinkedControl() const { return FLinkedControl; }
  void SetLinkedControl(TCustomLayerControl* Value);

  TLayerFormLink& FormLink() { return *FFormLink; }
  TLayerControlLink& ControlLink() { return *FControlLink; }
  // The links of the controls that follow this one, in the order they came.
  const std::vector<TLayerControlLink*>& Links() const { return FLinks; }
  void AddControlLink(TLayerControlLink* ALink);
  // The first entry equal to ALink goes and its Target becomes null.
  void RemoveControlLink(TLayerControlLink* ALink);

  // Never reused within the process: what LM_EFFECTBEGIN and LM_EFFECTEND carry to name the
  // control, so that a message outliving its control can never reach another one.
  std::uintptr_t EffectToken() const { return FEffectToken; }
  // A run of this control ended: the end handler as it stands now is kept for the
  // LM_EFFECTEND about to be posted, which carries the answer. A handler set between the end
  // and the serving of its message (a hover that gives the control a new run) belongs to a
  // later run and is not fired for this one.
  std::uintptr_t KeepEffectEnd();

  void Loaded() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;
  // While the control is still whole: its runs leave the scheduler and the form forgets it
  // as current control (no events).
  void BeforeDestruction() override;
  // LM_EFFECTBEGIN fires OnEffectBegin; LM_EFFECTEND fires the end handler kept for the run
  // its LParam names (OnEffectEnd itself when LParam is 0).
  void WndProc(platform::TMessage& Message) override;

  platform::TNotifyEvent OnEffectBegin;
  platform::TNotifyEvent OnEffectEnd;
  platform::TNotifyEvent OnMouseEnter;
  platform::TNotifyEvent OnMouseLeave;

 protected:
  // What the step now running changed of LayerBitmap, in its pixels, when the step knows:
  // the step's frame then composes only that part of the control, unless the control moved
  // or its picture is not its size. Used once, by the next DoPaintEffect.
  void ReportStepArea(const platform::TRect& area) {
    FStepArea = area;
    FHasStepArea = true;
  }
  void VisibleChanged() override { UpdateLayer(); }
  void BoundsChanged() override {
    UpdateLayer();
    StartEffect();
  }

 private:
  void LeaveForm();

  std::uint8_t FAlphaValue = 255;
  std::unique_ptr<imaging::TBitmap32> FLayerBitmap;
  std::vector<TLayerControlLink*> FLinks;
  bool FDraggAble = false;
  bool FEnableAlpha = false;
  imaging::TBitmaps32List* FImages = nullptr;
  std::unique_ptr<imaging::TChangeLink> FImagesLink;
  TImageState FImageState = isCenter;
  bool FIsLoaded = false;
  bool FMouseOver = false;
  TCustomLayerControl* FLinkedControl = nullptr;
  std::unique_ptr<TLayerControlLink> FControlLink;
  TCustomLayerForm* FLayerForm = nullptr;
  std::unique_ptr<TLayerFormLink> FFormLink;
  platform::TPopupMenu* FPopupMenu = nullptr;
  std::uintptr_t FEffectToken;
  // Ends posted and not yet served, oldest first; bounded, since a message may be lost with
  // its host window.
  std::deque<std::pair<std::uintptr_t, platform::TNotifyEvent>> FEndsWaiting;
  std::uintptr_t FLastEnd = 0;
  platform::TRect FStepArea;
  bool FHasStepArea = false;
};

}  // namespace layers
