// Drop data from any address list (text/uri-list bytes): every item the dock is given is an
// absolute path or an absolute address, a file of another host never a local path; and what
// a drop keeps in a button's record is a name the settings file can hold.
#include <QByteArray>
#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/drop_plan.h"
#include "platform/desktop/qt_drop_data.h"
#include "platform/windows/shell.h"

namespace {

using std::string;

[[noreturn]] void Fault(const string& what, const QByteArray& bytes) {
  std::fprintf(stderr, "drop_data_fuzz: %s (%lld bytes:", what.c_str(), static_cast<long long>(bytes.size()));
  for (unsigned char c : bytes) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, ")\n");
  __builtin_trap();
}

bool Keepable(const string& text) { return text.find_first_of(string("\0\r\n", 3)) == string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: Ctrl held, and which button command the drop meets.
  static const char* const kCommands[] = {"", "/bin/sh", "sh", "notes.desktop", "/etc/hostname"};
  const bool control = data[0] & 1;
  const string command = kCommands[(data[0] >> 1) % (sizeof kCommands / sizeof kCommands[0])];
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  QMimeData mime;
  mime.setData("text/uri-list", bytes);
  const platform::DropData drop = platform::ToDropData(&mime, control);
  if (drop.Control != control) Fault("the Ctrl key was lost", bytes);
  for (const string& item : drop.Items) {
    if (item.empty()) Fault("an empty item", bytes);
    if (item.front() != '/' && !platform::IsShellAddress(item)) Fault("an item that is no path or address: " + item, bytes);
    if (item.front() == '/' && item.starts_with("//")) Fault("a host kept in a local path: " + item, bytes);
    const QUrl url(QString::fromStdString(item));
    // A file address left names another host or a share (file:////server/…).
    if (item.front() != '/' && url.isLocalFile() &&
        (url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) &&
        !url.path().startsWith(QLatin1String("//")))
      Fault("a local file left as an address: " + item, bytes);
  }
  const app::DropPlan plan = app::PlanDrop(command, drop, "de_DE.UTF-8");
  using Action = app::DropPlan::Action;
  if (plan.What == Action::MakeApplication || plan.What == Action::OpenItem) {
    if (!Keepable(plan.Command) || !Keepable(plan.Hint)) Fault("a name the settings file cannot hold: " + plan.Command, bytes);
    if (plan.Command.size() > 255) Fault("a command longer than a record holds", bytes);
    if (plan.Command.starts_with("file:")) Fault("another host's file kept: " + plan.Command, bytes);
  }
  return 0;
}
