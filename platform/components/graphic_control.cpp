#include "platform/components/graphic_control.h"

#include <algorithm>

namespace platform {

// Maps the key flags of a mouse message to shift bits. They carry no double-click mark, so WndProc
// passes ssDouble separately.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ShiftBit(ssShift);
  if (keys & MK_CONTROL) s |= ShiftBit(ssCtrl);
  if (keys & MK_LBUTTON) s |= ShiftBit(ssLeft);
  if (keys & MK_RBUTTON) s |= ShiftBit(ssRight);
  if (keys & MK_MBUTTON) s |= ShiftBit(ssMiddle);
  return s;
}

const ClassInfo& TGraphicControl::StaticClass() {
  // Like every control, position and size are always stored.
  static const ClassInfo info = ClassBuilder<TGraphicControl>("TGraphicControl", &TComponent::StaticClass())
                                    .Integer("Left", &TGraphicControl::Left, &TGraphicControl::SetLeft)
                                    .Integer("Top", &TGraphicControl::Top, &TGraphicControl::SetTop)
                                    .Integer("Width", &TGraphicControl::Width, &TGraphicControl::SetWidth)
                                    .Integer("Height", &TGraphicControl::Height, &TGraphicControl::SetHeight)
                                    .Build();
  return info;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Reports changes to the font as changes to the control. The callback keeps a bare `this`, which
  // works because the control owns the font.
  FFont->OnChange = TNotifyEvent([this](TObject*) { FontChanged(); });
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Negative sizes become 0 before the comparison, so asking for width -5 on a control already 0
  // wide counts as no change.
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // Runs once, after all four fields are set, so it never sees a half-moved rectangle.
  BoundsChanged();
}

void TGraphicControl::SetVisible(bool Value) {
  if (SetField(FVisible, Value)) VisibleChanged();
}

void TGraphicControl::SetEnabled(bool Value) {
  if (SetField(FEnabled, Value)) EnabledChanged();
}

void TGraphicControl::SetCaption(const std::string& Value) {
  if (SetField(FCaption, Value)) CaptionChanged();
}

// Delivers the message directly, without a queue, and drops any result left in it.
void TGraphicControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WndProc(m);
}

void TGraphicControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(KeysToShiftState(Message.WParam), LoWordSigned(Message.LParam), HiWordSigned(Message.LParam));
      break;
    case WM_LBUTTONDOWN: ButtonDown(Message, mbLeft, 0); break;
    case WM_RBUTTONDOWN: ButtonDown(Message, mbRight, 0); break;
    case WM_MBUTTONDOWN: ButtonDown(Message, mbMiddle, 0); break;
    case WM_LBUTTONUP: ButtonUp(Message, mbLeft); break;
    case WM_RBUTTONUP: ButtonUp(Message, mbRight); break;
    case WM_MBUTTONUP: ButtonUp(Message, mbMiddle); break;
    case WM_LBUTTONDBLCLK: {
      // Handlers may destroy the control: nothing of it is touched after one that did.
      const std::weak_ptr<const int> life = FLife;
      DblClick();
      if (!life.expired()) ButtonDown(Message, mbLeft, ShiftBit(ssDouble));
      break;
    }
    case WM_RBUTTONDBLCLK: ButtonDown(Message, mbRight, ShiftBit(ssDouble)); break;
    case WM_MBUTTONDBLCLK: ButtonDown(Message, mbMiddle, ShiftBit(ssDouble)); break;
    case WM_MOUSEWHEEL:
      MouseWheel(KeysToShiftState(Message.WParam & 0xFFFF), static_cast<std::int16_t>(HiWordUnsigned(static_cast<LPARAM>(Message.WParam))),
                 LoWordSigned(Message.LParam), HiWordSigned(Message.LParam));
      break;
    default: break;
  }
}

// Sets the flags before MouseDown, whose handler may destroy the control; nothing is touched after
// it.
void TGraphicControl::ButtonDown(const TMessage& Message, TMouseButton Button, TShiftState Extra) {
  FMouseCapture = true;
  if (Button == mbLeft) FClicked = true;
  MouseDown(Button, KeysToShiftState(Message.WParam) | Extra, LoWordSigned(Message.LParam),
            HiWordSigned(Message.LParam));
}

void TGraphicControl::ButtonUp(const TMessage& Message, TMouseButton Button) {
  FMouseCapture = false;
  const int x = LoWordSigned(Message.LParam);
  const int y = HiWordSigned(Message.LParam);
  if (Button == mbLeft && FClicked) {
    // Cleared before Click, so a release handled from within the handler cannot click again, and
    // cleared even when the release lies outside and no click follows.
    FClicked = false;
    // A click is a press and a release on the control.
    if (ClientRect().Contains({x, y})) {
      const std::weak_ptr<const int> life = FLife;
      Click();
      if (life.expired()) return;
    }
  }
  // Follows Click, and is also called when there was no click.
  MouseUp(Button, KeysToShiftState(Message.WParam), x, y);
}

}  // namespace platform
