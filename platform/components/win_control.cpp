/*
 * Keeps a control's place, parent, look and action, and mirrors them in a native window. Setters
 * store a value, return early when it is unchanged, and otherwise call UpdateNative, which makes
 * the window when it can and sends one full ControlState gathered by the virtual FillState.
 * Changes that concern siblings or children go on to the parent or to the child hooks. User input
 * comes back through WndProc. Nothing is sent until the concrete constructor has called
 * ControlCreated and the control has a parent.
 */
#include "platform/components/win_control.h"

#include <algorithm>

#include "platform/components/action.h"
#include "platform/components/form.h"
#include "platform/windows/window_system.h"

namespace platform {

ControlFont ToControlFont(const TFont& Font) {
  ControlFont f;
  f.Name = Font.Name();
  f.Height = Font.Height();
  f.Bold = Font.Style() & FontStyleBit(fsBold);
  f.Italic = Font.Style() & FontStyleBit(fsItalic);
  f.Underline = Font.Style() & FontStyleBit(fsUnderline);
  f.StrikeOut = Font.Style() & FontStyleBit(fsStrikeOut);
  f.Rgb = ColorToRgb(Font.Color());
  return f;
}

const ClassInfo& TWinControl::StaticClass() {
  // Like every control, position and size are always stored.
  static const ClassInfo info =
      ClassBuilder<TWinControl>("TWinControl", &TComponent::StaticClass())
          .Integer("Left", &TWinControl::Left, &TWinControl::SetLeft)
          .Integer("Top", &TWinControl::Top, &TWinControl::SetTop)
          .Integer("Width", &TWinControl::Width, &TWinControl::SetWidth)
          .Integer("Height", &TWinControl::Height, &TWinControl::SetHeight)
          .Set("Anchors", &TWinControl::Anchors, &TWinControl::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"},
               kDefaultAnchors)
          .Boolean("Enabled", &TWinControl::Enabled, &TWinControl::SetEnabled, true)
          .StoredIf(&TWinControl::IsEnabledStored)
          .String("Hint", &TWinControl::Hint, &TWinControl::SetHint, std::string())
          .Boolean("Visible", &TWinControl::Visible, &TWinControl::SetVisible, true)
          .Build();
  return info;
}

TWinControl::TWinControl(TComponent* AOwner, ControlKind Kind)
    : TComponent(AOwner), FKind(Kind), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = TNotifyEvent([this](TObject*) {
    // A font edit made on the control itself ends its following of the parent; a change made by
    // TakeParentFont does not.
    if (!FTakingParentFont) FParentFont = false;
    FontChanged();
    UpdateNative();
    ChildFontChanged();
  });
  // The native side is made by the concrete class, once it is whole (UpdateNative).
  if (auto* holder = dynamic_cast<TControlParent*>(AOwner)) {
    // An owner that can hold controls also becomes the parent at once. No window exists yet, so
    // SetParent's teardown is not needed.
    FParent = holder;
    holder->InsertControl(this);
    TakeParentFont();
    RememberAnchorOrigin();
  }
}

TWinControl::~TWinControl() {
  // Skipped when the teardown has already begun.
  if (!IsDestroying()) BeforeDestruction();
}

TForm* TWinControl::ParentForm() const {
  // Climbs from holder to holder, so a control nested in panels still finds its form; without one
  // the answer is null.
  for (TControlParent* p = FParent; p; p = p->Container())
    if (auto* form = dynamic_cast<TForm*>(&p->ParentComponent())) return form;
  return nullptr;
}

// --- place ---

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Sizes are clamped before the comparison: asking for width -5 on a control already 0 wide is no
  // change.
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  const TPlace before = Place();
  if (before == TPlace{ALeft, ATop, AWidth, AHeight}) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  const bool byParent = FParent && FParent->Aligning();
  // A place given by the parent's own arranging is a result, not a new starting point, so the
  // anchor origin stays as it was.
  if (!byParent) RememberAnchorOrigin();
  BoundsChanged();
  UpdateNative();
  // A mere move leaves the client area as it was, so the children keep their places.
  if (before.Width != AWidth || before.Height != AHeight) Realign();
  if (FParent) {
    FParent->ChildBoundsChanged(this);
    // An aligned control that changed its own size moves the ones aligned after it.
    if (!byParent && FAlign != alNone) FParent->Realign();
  }
}

void TWinControl::FollowParent(const TPlace& Place) { SetBounds(Place.Left, Place.Top, Place.Width, Place.Height); }

// Records the control's place together with the parent's client size at that moment; the two
// belong together and are renewed as a pair. Without a parent the size counts as 0.
void TWinControl::RememberAnchorOrigin() {
  FAnchorOrigin.Bounds = Place();
  FAnchorOrigin.ParentWidth = FParent ? FParent->ClientWidth() : 0;
  FAnchorOrigin.ParentHeight = FParent ? FParent->ClientHeight() : 0;
}

void TWinControl::SetAnchors(TAnchors Value) {
  if (!SetField(FAnchors, Value)) return;
  // The new anchors count from where the control stands now, not from an older origin.
  RememberAnchorOrigin();
}

void TWinControl::SetAlign(TAlign Value) {
  if (!SetField(FAlign, Value)) return;
  // Back to free placement: the place that alignment left becomes the anchor origin.
  if (FAlign == alNone) RememberAnchorOrigin();
  if (FParent) FParent->Realign();
}

// --- parent ---

void TWinControl::SetParent(TControlParent* Value) {
  // All checks come before the first change, so a refused parent leaves the control where it was.
  // The walk up from the new parent keeps a control from ending up inside itself: with A holding
  // B, moving A into B is refused.
  if (FParent == Value) return;
  if (Value && !Value->AcceptsControls())
    throw Exception("Control " + Name() + " cannot stand inside " + Value->ParentComponent().Name());
  if (Value == this) throw Exception("A control cannot hold itself");
  for (TControlParent* p = Value; p; p = p->Container())
    if (p == this) throw Exception("A control cannot stand inside one it holds");
  // The native side lives in the parent's window: it is made again in the new one.
  DestroyHandle();
  if (FParent) {
    TControlParent* old = FParent;
    old->RemoveControl(this);
    // Cleared before the old parent rearranges, so that it is no longer this control's parent
    // during those calls.
    FParent = nullptr;
    old->FocusOrderChanged();
    if (FAlign != alNone) old->Realign();
    old->ChildBoundsChanged(this);
  }
  FParent = Value;
  // A null parent is allowed: the control stays without a window until it gets another.
  if (!FParent) return;
  FParent->InsertControl(this);
  if (FParentFont) TakeParentFont();
  if (FParentColor) TakeParentColor();
  // The new parent's client size differs from the old one's, so the origin is taken anew.
  RememberAnchorOrigin();
  UpdateNative();
  if (FAlign != alNone) FParent->Realign();
  FParent->ChildBoundsChanged(this);
  FParent->FocusOrderChanged();
}

void TWinControl::SetParentComponent(TComponent* AParent) {
  auto* holder = dynamic_cast<TControlParent*>(AParent);
  // A null parent passes and detaches the control; a component that cannot hold controls is
  // reported as a read error.
  if (AParent && (!holder || !holder->AcceptsControls()))
    throw EReadError("Control " + Name() + " cannot stand inside " + AParent->Name() + ": it holds no controls");
  SetParent(holder);
}

TComponent* TWinControl::GetParentComponent() const { return FParent ? &FParent->ParentComponent() : nullptr; }

// --- state ---

void TWinControl::SetVisible(bool Value) {
  if (!SetField(FVisible, Value)) return;
  UpdateNative();
  if (FParent) {
    // An aligned control gives up or takes back its room when its visibility changes.
    if (FAlign != alNone) FParent->Realign();
    FParent->ChildBoundsChanged(this);
  }
}

void TWinControl::SetEnabled(bool Value) {
  if (SetField(FEnabled, Value)) UpdateNative();
}

void TWinControl::SetText(const std::string& Value) {
  if (!SetField(FText, Value)) return;
  UpdateNative();
  TextChanged();
}

void TWinControl::SetParentFont(bool Value) {
  if (!SetField(FParentFont, Value)) return;
  // Turning this on takes the parent's font at once; turning it off keeps the present font.
  if (FParentFont) TakeParentFont();
}

void TWinControl::TakeParentFont() {
  if (!FParent) return;
  // Tells the font's change handler that this change comes from the parent. It is reset on failure
  // too, or later edits of the control's own font would not end the following.
  FTakingParentFont = true;
  try {
    FFont->Assign(&FParent->ChildFont());
  } catch (...) {
    FTakingParentFont = false;
    throw;
  }
  FTakingParentFont = false;
}

void TWinControl::SetColor(TColor Value) {
  // Done before the comparison: choosing the colour the control already shows still ends its
  // following of the parent.
  FParentColor = false;
  if (!SetField(FColor, Value)) return;
  UpdateNative();
  ChildColorChanged();
}

void TWinControl::SetParentColor(bool Value) {
  if (!SetField(FParentColor, Value)) return;
  if (FParentColor) TakeParentColor();
}

void TWinControl::TakeParentColor() {
  // Writes the field directly, since SetColor would switch FParentColor off.
  if (!FParent || !SetField(FColor, FParent->ChildColor())) return;
  UpdateNative();
  ChildColorChanged();
}

void TWinControl::SetTabOrder(int Value) {
  if (FTabOrder < 0) return;  // a control without a place in the focus order
  // During loading the stored number is kept as it is; renumbering now would overwrite the
  // siblings' orders.
  if (!FParent || IsLoading()) {
    SetField(FTabOrder, Value);
    if (FParent) FParent->FocusOrderChanged();
    return;
  }
  std::vector<TWinControl*> list = FParent->TabList();
  std::erase(list, this);
  // The range is that of the list without this control. In A, B, C, giving C order 0 yields C, A,
  // B numbered 0, 1, 2; giving A order 9 clamps to 2 and yields B, C, A.
  const int at = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + at, this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->FTabOrder = static_cast<int>(i);
  FParent->FocusOrderChanged();
}

void TWinControl::SetTabStop(bool Value) {
  if (SetField(FTabStop, Value) && FParent) FParent->FocusOrderChanged();
}

// --- action ---

void TWinControl::SetAction(TAction* Value) {
  if (FAction == Value) return;
  if (FAction) {
    FAction->RemoveClient(this);
    RemoveFreeNotification(FAction);
  }
  // With null the control keeps the caption and state the old action gave it.
  FAction = Value;
  if (!FAction) return;
  FreeNotification(FAction);
  FAction->AddClient(this);
  ActionChanged();
}

// Stored without an action, or when the text differs from the action's: "Open" under an action
// captioned "Open" is left out, "Open file" is written.
bool TWinControl::IsCaptionStored() const { return !FAction || FAction->Caption() != FText; }

bool TWinControl::IsEnabledStored() const { return !FAction || FAction->Enabled() != FEnabled; }

// Copies through the setters, so each value that differs has its usual effects and equal ones have
// none.
void TWinControl::ActionChanged() {
  if (!FAction) return;
  SetCaption(FAction->Caption());
  SetEnabled(FAction->Enabled());
  SetVisible(FAction->Visible());
  SetHint(FAction->Hint());
}

void TWinControl::Click() {
  // A handler takes precedence: when OnClick is set, the action is not executed from here.
  if (OnClick) {
    OnClick(this);
  } else if (FAction) {
    FAction->Execute();
  }
}

// --- native side ---

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_USERCLICK: UserClick(); break;
    case CN_USERSELECT: UserSelect(static_cast<int>(Message.WParam)); break;
    case CN_USEREDIT: UserEdit(); break;
    default: Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam); break;
  }
}

// Derived classes call this first and then add or overwrite their own parts.
void TWinControl::FillState(ControlState& State) const {
  State.Bounds = BoundsRect();
  State.Visible = FVisible;
  State.Enabled = FEnabled;
  State.Text = FText;
  State.Font = ToControlFont(*FFont);
  // Otherwise the background is left as ControlState starts out.
  if (ShowsBackground()) State.Background = ColorToRgb(FColor);
}

void TWinControl::ControlCreated() {
  FCreated = true;
  // Made by the reader of a stored form: shown once its properties are read (Loaded).
  if (Owner() && Owner()->IsLoading()) return;
  UpdateNative();
}

void TWinControl::UpdateNative() {
  if (!FCreated || !FParent) return;
  if (!FHandle) {
    // The parent has no window yet, so there is nothing to stand in; a later call can still make
    // the handle.
    if (!FParent->ParentHandle() || !WindowSystem::Exists()) return;
    CreateHandle();
  }
  // The window may already exist at this point, but its state is held back until loading or the
  // suspension is over.
  if (IsLoading() || NativeSuspended()) return;
  ControlState state;
  FillState(state);
  WindowSystem::Current().desktop().Controls().Apply(FHandle, state);
}

void TWinControl::CreateHandle() {
  WindowParams params;
  params.kind = WindowParams::Kind::Control;
  params.parent = FParent->ParentHandle();
  params.control = FKind;
  FWindowSystem = &WindowSystem::Current();
  // The window's callback holds a plain pointer to this control, so the window has to go before
  // the control does; BeforeDestruction sees to that.
  FHandle = CreateWindowHandle(params, [this](TMessage& m) { WndProc(m); });
  // Runs once FHandle is set, because child windows are made inside this one.
  CreateChildHandles();
  FParent->FocusOrderChanged();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // The children's windows go first, while this one still stands.
  DestroyChildHandles();
  const HWND wnd = FHandle;
  // Cleared before the window is destroyed, so a nested call returns at once.
  FHandle = 0;
  // A window of a window system that is gone went with it.
  if (WindowSystem::Exists() && &WindowSystem::Current() == FWindowSystem) DestroyWindow(wnd);
  FWindowSystem = nullptr;
}

void TWinControl::Loaded() {
  TComponent::Loaded();
  // Sends the state that was held back during loading.
  UpdateNative();
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Without this FAction would point to an action that is gone.
  if (Operation == TOperation::opRemove && AComponent == FAction) FAction = nullptr;
}

void TWinControl::BeforeDestruction() {
  if (IsDestroying()) return;
  FLife.reset();
  if (FAction) {
    // Unbound first, so the action cannot update a control that is being taken down.
    FAction->RemoveClient(this);
    FAction = nullptr;
  }
  ReleaseChildren();
  DestroyHandle();
  if (FParent) {
    // The parent is kept in a local because it is still told of the removal after FParent is
    // cleared.
    TControlParent* old = FParent;
    old->RemoveControl(this);
    FParent = nullptr;
    // A holder that is going too needs no new arrangement.
    if (!old->ParentComponent().IsDestroying()) {
      old->FocusOrderChanged();
      if (FAlign != alNone) old->Realign();
      old->ChildBoundsChanged(this);
    }
  }
  TComponent::BeforeDestruction();
}

}  // namespace platform
