#pragma once
// A window system on the simulated desktop, installed for the length of one test. No
// display is needed: monitors, cursor and mouse input are set by the test, and the queue is
// served with Pump / PumpOne.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/desktop/simulated_desktop.h"
#include "platform/desktop/simulated_file_dialogs.h"
#include "platform/desktop/simulated_menus.h"
#include "platform/windows/window_system.h"

namespace testing_support {

// The simulated menu service, installed for the length of one test (the one it replaces is
// put back afterwards).
class SimulatedMenusInstalled {
 public:
  SimulatedMenusInstalled();
  ~SimulatedMenusInstalled();
  SimulatedMenusInstalled(const SimulatedMenusInstalled&) = delete;
  SimulatedMenusInstalled& operator=(const SimulatedMenusInstalled&) = delete;
  platform::SimulatedMenus& menus() { return *menus_; }

 private:
  platform::SimulatedMenus* menus_ = nullptr;  // owned by the menu service slot
  std::unique_ptr<platform::MenuService> previous_;
};

// The simulated file dialog service, installed for the length of one test (the one it
// replaces is put back afterwards).
class SimulatedFileDialogsInstalled {
 public:
  SimulatedFileDialogsInstalled();
  ~SimulatedFileDialogsInstalled();
  SimulatedFileDialogsInstalled(const SimulatedFileDialogsInstalled&) = delete;
  SimulatedFileDialogsInstalled& operator=(const SimulatedFileDialogsInstalled&) = delete;
  platform::SimulatedFileDialogs& dialogs() { return *dialogs_; }

 private:
  platform::SimulatedFileDialogs* dialogs_ = nullptr;  // owned by the file dialog service slot
  std::unique_ptr<platform::FileDialogService> previous_;
};

// The window system on a simulated desktop, with the simulated menus and file dialogs, for
// fixtures of their own. Code that installs its window system another way (a TApplication)
// hands it a SimulatedDesktop instead, and keeps a SimulatedMenusInstalled (and a
// SimulatedFileDialogsInstalled) beside it.
class SimulatedWindowSystem {
 public:
  SimulatedWindowSystem();
  ~SimulatedWindowSystem();
  platform::SimulatedDesktop& desktop() { return *desktop_; }
  platform::WindowSystem& windows() { return *windows_; }
  platform::SimulatedMenus& menus() { return menus_.menus(); }
  platform::SimulatedFileDialogs& fileDialogs() { return fileDialogs_.dialogs(); }

 private:
  platform::SimulatedDesktop* desktop_ = nullptr;  // owned by windows_
  std::unique_ptr<platform::WindowSystem> windows_;
  SimulatedMenusInstalled menus_;
  SimulatedFileDialogsInstalled fileDialogs_;
};

// Every message a window's handler received, in order.
struct MessageLog {
  std::vector<platform::TMessage> Messages;
  platform::TWndMethod Handler() {
    return [this](platform::TMessage& m) { Messages.push_back(m); };
  }
  std::vector<platform::UINT> Numbers() const;
  void Clear() { Messages.clear(); }
};

class SimulatedDesktopFixture : public ::testing::Test {
 protected:
  platform::SimulatedDesktop& desktop() { return sim_.desktop(); }
  platform::WindowSystem& windows() { return sim_.windows(); }
  platform::SimulatedMenus& menus() { return sim_.menus(); }
  platform::SimulatedFileDialogs& fileDialogs() { return sim_.fileDialogs(); }
  // A visible frameless host window at `bounds` whose messages go to `handler`.
  platform::HWND CreateHost(const platform::TRect& bounds, platform::TWndMethod handler, bool visible = true);
  // A hidden utility window.
  platform::HWND CreateUtility(platform::TWndMethod handler);
  int Pump() { return desktop().Pump(); }

 private:
  SimulatedWindowSystem sim_;
};

}  // namespace testing_support
