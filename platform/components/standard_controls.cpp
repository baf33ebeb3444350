/*
 * Registers the standard controls and the action classes with the form reader; a control added to
 * the header needs its entry in this list too, while menus have their own RegisterMenuClasses.
 */
#include "platform/components/standard_controls.h"

namespace platform {

void RegisterStandardControls() {
  for (const ClassInfo* info :
       {&TPanel::StaticClass(), &TLabel::StaticClass(), &TScrollBox::StaticClass(), &TImage::StaticClass(),
        &TListBox::StaticClass(), &TEdit::StaticClass(), &TComboBox::StaticClass(), &TBevel::StaticClass(),
        &TButton::StaticClass(), &TBitBtn::StaticClass(), &TSpeedButton::StaticClass(), &TAction::StaticClass(),
        &TActionList::StaticClass()})
    RegisterClass(*info);
}

}  // namespace platform
