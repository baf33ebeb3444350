/*
 * Publishes the edit box's stored properties and joins the two ways its text changes: typing is
 * pulled from the desktop's native control and sent through SetText, the same setter that program
 * code calls.
 */
#include "platform/components/edit.h"

#include "platform/windows/window_system.h"

namespace platform {

const ClassInfo& TEdit::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TEdit> b("TEdit", &TWinControl::StaticClass());
    b.Creatable();
    PublishColor(b, clWindow, false);
    PublishFont(b);
    PublishTabOrder(b, true);
    b.String("Text", &TEdit::Text, &TEdit::SetText, std::string());
    b.Event("OnChange", &TEdit::OnChange);
    b.Event<TNotifyEvent>("OnClick", &TEdit::OnClick);
    return b.Build();
  }();
  return info;
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Edit) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
  ControlCreated();
}

void TEdit::TextChanged() {
  if (!IsLoading()) OnChange(this);
}

void TEdit::UserEdit() {
  // Without a native side or a window system there is no text to fetch, so the current one stays.
  if (!Handle() || !WindowSystem::Exists()) return;
  // Several keystrokes may have come before this is served: the box's text now is the one.
  SetText(WindowSystem::Current().desktop().Controls().EditText(Handle()));
}

}  // namespace platform
