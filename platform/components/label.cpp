/*
 * Shows a text and, while AutoSize holds, takes the size the desktop measures for it.
 * Construction, loading, switching AutoSize on and changes of text or font all lead to AdjustSize,
 * which alone decides whether measuring is possible.
 */
#include "platform/components/label.h"

#include "platform/windows/window_system.h"

namespace platform {

const ClassInfo& TLabel::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TLabel> b("TLabel", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TLabel::Align, &TLabel::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    b.Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    b.String("Caption", &TLabel::Caption, &TLabel::SetCaption, std::string());
    PublishColor(b, clBtnFace, true);
    PublishFont(b);
    b.Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
    b.Event<TNotifyEvent>("OnClick", &TLabel::OnClick);
    return b.Build();
  }();
  return info;
}

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Label) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 13);
  ControlCreated();
  // The 65 by 13 set above remains when there is no window system to measure with.
  AdjustSize();
}

void TLabel::SetAutoSize(bool Value) {
  if (SetField(FAutoSize, Value)) AdjustSize();
}

void TLabel::SetTransparent(bool Value) {
  if (SetField(FTransparent, Value)) UpdateNative();
}

void TLabel::AdjustSize() {
  // While loading, text and font may still change, so the measuring is left to Loaded.
  if (!FAutoSize || IsLoading() || !WindowSystem::Exists()) return;
  const TPoint extent = WindowSystem::Current().desktop().Controls().TextExtent(ToControlFont(*Font()), Caption());
  SetBounds(Left(), Top(), extent.X, extent.Y);
}

void TLabel::Loaded() {
  TWinControl::Loaded();
  // Must follow the inherited call: AdjustSize does nothing as long as IsLoading holds.
  AdjustSize();
}

}  // namespace platform
