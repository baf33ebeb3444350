#include "platform/desktop/dock_bus_client.h"

#include <gio/gio.h>

#include "platform/desktop/dock_bus_name.h"

namespace platform {
namespace {

// How long the command line waits for a dock that is on the bus but busy (a modal dialog
// still serves the queue, so only a stuck dock takes this long).
constexpr int kCallTimeoutMs = 10000;

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string Text() const { return error && error->message ? error->message : "unknown error"; }
};

}  // namespace

DockCallAnswer CallRunningDock(const std::string& SettingsFolder, const std::string& Method, int Button) {
  using Result = DockCallAnswer::Result;
  if (const std::string why = NoSessionBusReason(); !why.empty()) return {Result::NoBus, "no session bus (" + why + ")"};
  ErrorHolder e;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e.error);
  if (!bus) return {Result::NoBus, "no session bus (" + e.Text() + ")"};
  GVariant* args = Button > 0 ? g_variant_new("(i)", Button) : nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, DockBusName(SettingsFolder).c_str(), kDockBusPath,
                                                kDockBusInterface, Method.c_str(), args, nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &e.error);
  g_object_unref(bus);
  if (reply) {
    g_variant_unref(reply);
    return {Result::Done, {}};
  }
  if (g_error_matches(e.error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(e.error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    return {Result::NotRunning, "no dock is running on " + SettingsFolder};
  if (e.error) g_dbus_error_strip_remote_error(e.error);
  return {Result::Failed, "the dock did not take the call (" + e.Text() + ")"};
}

}  // namespace platform
