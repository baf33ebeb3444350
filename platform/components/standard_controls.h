#pragma once
// The standard controls of dialogs, their actions and the form reader's knowledge of them.
#include "platform/components/action.h"
#include "platform/components/action_list.h"
#include "platform/components/bevel.h"
#include "platform/components/button.h"
#include "platform/components/combo_box.h"
#include "platform/components/edit.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/list_box.h"
#include "platform/components/panel.h"
#include "platform/components/scroll_box.h"
#include "platform/components/speed_button.h"

namespace platform {

// Makes the controls above, TAction and TActionList known to the form reader.
void RegisterStandardControls();

}  // namespace platform
