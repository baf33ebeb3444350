/*
 * Installs the simulated desktop, menus and file dialogs for a test, and puts the earlier menu and
 * file dialog services back when it ends. Each constructor keeps a plain pointer to its simulated
 * object before giving ownership away, so the test can still drive it. The window helpers fill in
 * WindowParams and return the new handle.
 */
#include "tests/support/simulated_desktop_fixture.h"

namespace testing_support {

SimulatedWindowSystem::SimulatedWindowSystem() {
  auto desktop = std::make_unique<platform::SimulatedDesktop>();
  // Taken before the move below, which leaves `desktop` null.
  desktop_ = desktop.get();
  windows_ = std::make_unique<platform::WindowSystem>(std::move(desktop));
}

// Members go in reverse order of declaration: the file dialog and menu services are put back
// before the window system is destroyed.
SimulatedWindowSystem::~SimulatedWindowSystem() = default;

SimulatedMenusInstalled::SimulatedMenusInstalled() {
  auto menus = std::make_unique<platform::SimulatedMenus>();
  menus_ = menus.get();
  previous_ = platform::SetMenuService(std::move(menus));
}

SimulatedMenusInstalled::~SimulatedMenusInstalled() { platform::SetMenuService(std::move(previous_)); }

SimulatedFileDialogsInstalled::SimulatedFileDialogsInstalled() {
  auto dialogs = std::make_unique<platform::SimulatedFileDialogs>();
  dialogs_ = dialogs.get();
  previous_ = platform::SetFileDialogService(std::move(dialogs));
}

SimulatedFileDialogsInstalled::~SimulatedFileDialogsInstalled() {
  platform::SetFileDialogService(std::move(previous_));
}

std::vector<platform::UINT> MessageLog::Numbers() const {
  std::vector<platform::UINT> out;
  for (const auto& m : Messages) out.push_back(m.Msg);
  return out;
}

platform::HWND SimulatedDesktopFixture::CreateHost(const platform::TRect& bounds, platform::TWndMethod handler,
                                                   bool visible) {
  platform::WindowParams params;
  params.kind = platform::WindowParams::Kind::Host;
  params.bounds = bounds;
  const platform::HWND wnd = platform::CreateWindowHandle(params, std::move(handler));
  if (visible) platform::ShowWindow(wnd, platform::SW_SHOW);
  return wnd;
}

platform::HWND SimulatedDesktopFixture::CreateUtility(platform::TWndMethod handler) {
  platform::WindowParams params;
  params.kind = platform::WindowParams::Kind::Utility;
  return platform::CreateWindowHandle(params, std::move(handler));
}

}  // namespace testing_support
