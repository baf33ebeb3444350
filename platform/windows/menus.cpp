/*
 * Keeps the process's one menu service in a function-local static, empty until one is installed,
 * and closes its menu on request.
 */
#include "platform/windows/menus.h"

namespace platform {
namespace {

std::unique_ptr<MenuService>& Installed() {
  static std::unique_ptr<MenuService> service;
  return service;
}

}  // namespace

MenuService* CurrentMenuService() { return Installed().get(); }

std::unique_ptr<MenuService> SetMenuService(std::unique_ptr<MenuService> service) {
  // Moved out first, so the assignment below cannot destroy the old service.
  std::unique_ptr<MenuService> previous = std::move(Installed());
  Installed() = std::move(service);
  return previous;
}

void CloseOpenMenu() {
  if (MenuService* service = CurrentMenuService(); service && service->IsOpen()) service->Close();
}

}  // namespace platform
