// entry_sender ADDRESS: stands for an application that publishes its launcher entry. It
// joins the session bus, prints "ready NAME" (its unique name), and for each line of its
// standard input sends one Update for ADDRESS ("application://NAME.desktop") with the line
// as the properties, in GVariant's text form ({'count': <int64 3>, 'count-visible': <true>}),
// printing "sent" once the bus has it. It stays on the bus until its input ends.
#include <gio/gio.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: entry_sender ADDRESS\n");
    return 2;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "entry_sender: no session bus: %s\n", error->message);
    return 1;
  }
  std::printf("ready %s\n", g_dbus_connection_get_unique_name(bus));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    GVariant* properties = g_variant_parse(G_VARIANT_TYPE("a{sv}"), line.c_str(), nullptr, nullptr, &error);
    if (!properties) {
      std::fprintf(stderr, "entry_sender: not a{sv}: %s\n", error->message);
      return 2;
    }
    if (!g_dbus_connection_emit_signal(bus, nullptr, "/dock/test/entry", "com.canonical.Unity.LauncherEntry", "Update",
                                       g_variant_new("(s@a{sv})", argv[1], properties), &error) ||
        !g_dbus_connection_flush_sync(bus, nullptr, &error)) {
      std::fprintf(stderr, "entry_sender: %s\n", error->message);
      return 1;
    }
    std::printf("sent\n");
    std::fflush(stdout);
  }
  g_object_unref(bus);
  return 0;
}
