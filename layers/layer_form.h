#pragma once
// The layer form: a non-visual component on a host form that turns the host's window into a
// layered window with per-pixel alpha. It owns the composition surface, lists the layer
// controls registered with it (first = bottom), composes them bottom to top on coalesced
// requests and presents the result in one layered update. It takes over the host's message
// handling: mouse input goes to the topmost control under the cursor, the control under the
// mouse is tracked (also after the mouse left, by a 100 ms hover check that runs only while
// a control is current), the window is
// dragged by draggable controls, placed by TFormState and snapped to the work-area edges.
// It owns the effect scheduler and an optional tray icon.
//
// Messages it posts to the host window are served by HostWindowProc; requests made while
// the form is not active (before Loaded, at design time, after the host window's
// WM_DESTROY) post nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"
#include "imaging/change_link.h"
#include "imaging/scaled_pictures.h"
#include "layers/effect_list.h"
#include "layers/form_state.h"
#include "layers/layer_links.h"
#include "platform/components/component.h"
#include "platform/components/event.h"
#include "platform/components/form.h"
#include "platform/components/icon.h"
#include "platform/graphics/device_bitmap32.h"
#include "platform/windows/damage_region.h"
#include "platform/windows/device_scale.h"
#include "platform/windows/tray_icon.h"

namespace layers {

class TCustomLayerControl;

// Minimized shows ImageMinimize instead of the controls; the mouse then only fires the
// form's OnClick and OnDblClick.
enum class TDisplayState : std::uint8_t { Normal, Minimized };

class TCustomLayerForm : public platform::TComponent {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  // Fails with "Only for Win2k" (no layered update on this desktop), "Parent must be a Form"
  // (AOwner is not a form) or "There is more TLayerForm at Form" (the host has one already);
  // a failed construction leaves nothing attached. At run time the host loses its border;
  // the hover timer starts only once a control becomes current.
  explicit TCustomLayerForm(platform::TComponent* AOwner);
  // Gives the host its own handler back, empties the scheduler, unregisters every control.
  ~TCustomLayerForm() override;

  // At run time: active, NormalPos := the host's position, the surface takes the host's
  // client size, and the first frame is requested.
  void Loaded() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

  // --- published properties ---
  std::uint8_t AlphaValue() const { return FAlphaValue; }
  void SetAlphaValue(std::uint8_t Value);
  TFormState FormMinimizedState() const { return FFormMinimizedState; }
  void SetFormMinimizedState(TFormState Value);
  TFormState FormNormalState() const { return FFormNormalState; }
  void SetFormNormalState(TFormState Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  platform::TIcon* Icon() const { return FIcon.get(); }
  // Copies the picture (always), then ModifyTrayIcon.
  void SetIcon(const platform::TIcon* Value);
  bool IconVisible() const { return FIconVisible; }
  // On a change: true shows the tray icon and hides the host, false removes it and shows the host.
  void SetIconVisible(bool Value);
  std::int32_t ImageMinimize() const { return FImageMinimize; }
  void SetImageMinimize(std::int32_t Value);
  imaging::TBitmaps32List* Images() const { return FImages; }
  void SetImages(imaging::TBitmaps32List* Value);
  bool Magnetic() const { return FMagnetic; }
  void SetMagnetic(bool Value) { FMagnetic = Value; }
  std::int32_t MagneticSize() const { return FMagneticSize; }
  void SetMagneticSize(std::int32_t Value);

  platform::TNotifyEvent OnChangeCurrentControl;
  // The host window came onto a screen of another scale: every control draws itself anew at
  // the new Scale (their runs restart) after this event, in which the owner may redraw the
  // pictures it draws for the screen.
  platform::TNotifyEvent OnScaleChange;
  platform::TNotifyEvent OnClick;
  platform::TNotifyEvent OnDblClick;

  // --- state read by the controls and by tests ---
  bool Active() const { return FActive; }
  // The frame in device pixels: the host's client size times Scale.
  // While a damaged rectangle is composed, it is cleared when a painter first asks for the
  // surface, unless a control below has already written all of it as over clear.
  imaging::TBitmap32& Surface() {
    if (FClearPending) ClearPaintClip();
    return *FSurface;
  }
  // For a painter that writes every pixel of the paint clip as if over transparent black:
  // true while nothing has been drawn there yet. It writes into SurfaceToCover (uncleared)
  // and then says so with PaintClipCovered.
  bool ClearPending() const { return FClearPending; }
  imaging::TBitmap32& SurfaceToCover() { return *FSurface; }
  void PaintClipCovered() { FClearPending = false; }
  // Device pixels per logical pixel of the screen the host window is on. Controls draw their
  // pictures at DeviceRect of their bounds; every other geometry stays logical.
  double Scale() const { return FScale; }
  platform::TRect DeviceRect(const platform::TRect& R) const { return platform::DeviceRect(R, FScale); }
  // The host's client size in logical pixels.
  platform::TPoint ClientSize() const { return FClientSize; }
  TEffectList* EffectList() const { return FEffectList.get(); }
  // The zoom steps' scaled pictures, kept for the form's controls within one budget.
  imaging::TScaledPictures& ScaledPictures() { return FScaledPictures; }
  const std::vector<TLayerFormLink*>& Links() const { return FLinks; }
  TCustomLayerControl* CurrentControl() const { return FCurrentControl; }
  platform::TForm* HostForm() const { return FHostForm; }
  platform::HWND UtilWindow() const { return FUtilWindow; }
  std::uintptr_t HoverTimer() const { return FHoverTimer; }
  bool Dragging() const { return FDragging; }
  platform::TPoint DragCursorPos() const { return FDragCursorPos; }
  TDisplayState DisplayState() const { return FDisplayState; }
  platform::TPoint NormalPos() const { return FNormalPos; }
  platform::TPoint MinimizedPos() const { return FMinimizedPos; }
  // The surface size a restore returns to; 0 x 0 until the window first leaves its normal look.
  platform::TPoint NormalSize() const { return FNormalSize; }
  const platform::NOTIFYICONDATAA& TrayData() const { return FTrayData; }
  int RedrawPending() const { return FRedrawPending; }
  int RepositionPending() const { return FRepositionPending; }

  // --- links and requests ---
  // Appends the link (it becomes the topmost) and names this form in it.
  void AddLink(TLayerFormLink* ALink);
  // The first entry equal to ALink goes and its LayerForm becomes null; others untouched.
  void RemoveLink(TLayerFormLink* ALink);
  // Coalesced: any number of requests before the loop next runs give one Redraw / Reposition.
  // A redraw request composes the whole surface anew.
  void RequestRedraw();
  void RequestReposition();
  // At most one LM_EFFECTSTEP waits: the scheduler's passes form one chain, one pass a frame.
  void RequestEffectStep();
  int EffectStepPending() const { return FEffectStepPending; }
  // Composes and presents one frame (the answer to LM_REDRAW): only the damaged parts of
  // the surface are cleared, composed, premultiplied and presented; no damage, no frame.
  void Redraw();
  // Clears the damaged rectangles of the surface and composes every link into each.
  void Compose(const std::vector<platform::TRect>& damage);
  // --- damage, in device pixels of the surface ---
  // The rectangle's pixels may have changed: the next frame composes them anew (a frame is
  // asked for). Cut to the surface.
  void Invalidate(const platform::TRect& DeviceRect);
  // The whole surface changes.
  void InvalidateAll();
  // The control of ALink now covers Now (empty: it shows nothing): where it was and where it
  // is are composed anew.
  void InvalidateLink(TLayerFormLink& ALink, const platform::TRect& Now);
  // The damage waiting for the next frame.
  const std::vector<platform::TRect>& Damage() const { return FDamage.Rects(); }
  // Where the control being painted may draw: the damaged rectangle being composed, the
  // whole surface outside a frame.
  platform::TRect PaintClip() const;
  void ImagesChange() { RequestRedraw(); }

  // --- input and window behaviour ---
  void HostWindowProc(platform::TMessage& Message);
  void UtilWindowProc(platform::TMessage& Message);
  void HoverTimerProc(platform::HWND Wnd, platform::UINT Msg, std::uintptr_t Id, std::uint32_t Time);
  // The topmost registered control hit at the client point, or null.
  TCustomLayerControl* ControlAtPoint(platform::TPoint APoint);
  // On a change: the old control's leave, then the new one's enter, then OnChangeCurrentControl.
  void SetCurrentControl(TCustomLayerControl* AControl);
  // Forgets the current control without any event (a control that goes away).
  void ClearCurrentControl();
  void PostEffectBegin(TCustomLayerControl* AControl);
  void PostEffectEnd(TCustomLayerControl* AControl);
  // Places the host window by the state's TFormState in the work area of its monitor (the
  // primary one when no monitor holds any of the window), at the surface's size (the answer
  // to LM_REPOSITION).
  void Reposition();
  // The monitors or their work areas changed (WM_DISPLAYCHANGE, WM_SETTINGCHANGE with
  // SPI_SETWORKAREA): placed again. A window with no placement (dragged) keeps its place
  // unless it is off every monitor; then it comes into the primary monitor's work area.
  void ScreensChanged();
  void SnapToEdges(int& ALeft, int& ATop, int AWidth, int AHeight);
  void BeginDrag(int X, int Y);
  void EndDrag() { FDragging = false; }
  void DoClick() { OnClick(this); }
  void DoDblClick() { OnDblClick(this); }

  // Enters the Minimized display state: NormalSize := the surface's size, then the window
  // shows ImageMinimize at FormMinimizedState's placement. Nothing when already minimized.
  void Minimize();
  // The double click on the tray icon, also the way back from Minimize: Normal state, the
  // surface at NormalSize (unchanged when none was recorded), the icon removed, the host
  // shown, placed and redrawn.
  void RestoreFromTray();

  // --- tray icon ---
  virtual bool AddTrayIcon();
  virtual bool DeleteTrayIcon();
  bool ModifyTrayIcon();
  void FillTrayData();
  void ShowHostForm();
  void HideHostForm();

 private:
  void TearDown() noexcept;
  // The host's client size in logical pixels; the surface follows at the current scale.
  void SetClientSize(platform::TPoint Size);
  // Takes the host window's scale; on a change the controls draw themselves anew.
  void CheckScale();
  platform::HWND HostHandle() const;
  void MouseMove(const platform::TMessage& Message);
  void MouseButton(const platform::TMessage& Message);
  void MouseDoubleClick(const platform::TMessage& Message);
  void MouseWheel(const platform::TMessage& Message);
  void MagneticMove(const platform::TMessage& Message);
  void EffectNotification(const platform::TMessage& Message);
  void HoverCheck();
  // Arms the hover check while a control is current (at run time) and the desktop does not
  // follow the cursor, stops it otherwise.
  void SyncHoverTimer();
  // Where the desktop follows the cursor, what its input cannot tell is what changed under
  // it: after a frame or a move of the window, one check (coalesced) takes the timer's place.
  void CheckHoverAfterChange();
  // The control hit at APoint and enabled gets Msg with the point in its own coordinates;
  // answers the control hit (null when none), or null when it did not survive the message.
  TCustomLayerControl* HandToControl(const platform::TMessage& Message, bool& survived);
  void RecordNormalSize();
  // Posts LM_REDRAW unless one waits already.
  void RequestFrame();

  std::uint8_t FAlphaValue = 255;
  std::unique_ptr<imaging::TBitmap32> FSurface;
  double FScale = 1.0;
  platform::TPoint FClientSize;
  std::vector<TLayerFormLink*> FLinks;
  TCustomLayerControl* FCurrentControl = nullptr;
  unsigned FCurrentChange = 0;  // counts SetCurrentControl calls, to notice a nested one
  TFormState FFormMinimizedState = fsDefault;
  TFormState FFormNormalState = fsDefault;
  std::unique_ptr<platform::TIcon> FIcon;
  platform::TPoint FMinimizedPos;
  platform::TPoint FNormalPos;
  platform::TPoint FNormalSize;
  std::string FHint;
  platform::NOTIFYICONDATAA FTrayData;
  bool FIconVisible = false;
  std::int32_t FImageMinimize = -1;
  imaging::TBitmaps32List* FImages = nullptr;
  std::unique_ptr<imaging::TChangeLink> FImagesLink;
  bool FDragging = false;
  std::uintptr_t FHoverTimer = 0;
  bool FHoverCheckPosted = false;
  bool FMagnetic = false;
  std::int32_t FMagneticSize = 10;
  TDisplayState FDisplayState = TDisplayState::Normal;
  platform::TWndMethod FOldWindowProc;
  platform::TPoint FDragCursorPos;
  platform::TForm* FHostForm = nullptr;
  bool FShowHint = true;
  platform::HWND FUtilWindow = 0;
  int FRedrawPending = 0;
  int FEffectStepPending = 0;
  platform::DamageRegion FDamage;
  bool FPainting = false;
  bool FClearPending = false;
  void ClearPaintClip();
  platform::TRect FPaintClip;
  int FRepositionPending = 0;
  std::unique_ptr<TEffectList> FEffectList;
  imaging::TScaledPictures FScaledPictures;
  bool FActive = false;
  // The size of the last frame shown; none while the window shows no frame of ours.
  platform::TPoint FPresentSize;
};

// The class placed on forms; it publishes the properties for the stored forms.
class TLayerForm : public TCustomLayerForm {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using TCustomLayerForm::TCustomLayerForm;
};

// Makes the layer classes that stored forms place (TLayerForm and the concrete controls)
// known to the form reader by name.
void RegisterLayerClasses();

}  // namespace layers
