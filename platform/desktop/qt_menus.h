#pragma once
// The menu service of the real desktop: Qt's own popup menu, run in Qt's popup loop.
#include <memory>

#include "platform/windows/menus.h"

namespace platform {

// Needs the Qt application object; without one, Popup shows nothing and returns nothing.
std::unique_ptr<MenuService> CreateQtMenuService();

}  // namespace platform
