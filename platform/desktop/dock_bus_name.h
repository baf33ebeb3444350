#pragma once
// Where the dock of one settings folder answers on the session bus. Docks of different
// folders run side by side, so the name is made from the folder: the same folder always
// gives the same name.
#include <string>

namespace platform {

inline constexpr const char* kDockBusPath = "/dock/Launcher";
inline constexpr const char* kDockBusInterface = "dock.Launcher";

// "dock.Launcher.F" and 16 hexadecimal digits of a hash of the folder's path.
std::string DockBusName(const std::string& SettingsFolder);

// Why no session bus is to be asked for; empty when one is named (DBUS_SESSION_BUS_ADDRESS)
// or the user's bus socket exists ($XDG_RUNTIME_DIR/bus). Asked before connecting: the bus
// libraries would otherwise start a bus of their own for the display, which would outlive
// the dock.
std::string NoSessionBusReason();

}  // namespace platform
