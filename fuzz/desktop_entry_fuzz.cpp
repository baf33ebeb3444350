// Desktop entries from any bytes: the reader never fails on them, and what it answers holds
// together: one parse gives every key, the Exec program is the base name of the command line
// it gives, and a group of another name after the entry changes none of the entry's keys.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/runtime/desktop_entry.h"

namespace {

using std::string;

[[noreturn]] void Fault(const char* what, const string& text) {
  std::fprintf(stderr, "desktop_entry_fuzz: %s (%zu bytes:", what, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, ")\n");
  __builtin_trap();
}

bool Same(const platform::DesktopEntry& a, const platform::DesktopEntry& b) {
  return a.Type == b.Type && a.Name == b.Name && a.Icon == b.Icon && a.Exec == b.Exec && a.ExecArgs == b.ExecArgs &&
         a.ExecProgram == b.ExecProgram && a.StartupWMClass == b.StartupWMClass && a.TryExec == b.TryExec &&
         a.NoDisplay == b.NoDisplay && a.Hidden == b.Hidden && a.AutostartEnabled == b.AutostartEnabled &&
         a.Actions == b.Actions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the language, the rest is the file.
  static const char* const kLanguages[] = {"", "C", "de_DE.UTF-8@euro", "sr_RS@latin", "de", "pt_BR.UTF-8"};
  const string language = kLanguages[data[0] % (sizeof kLanguages / sizeof kLanguages[0])];
  const string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto entry = platform::ParseDesktopEntry(text, language);
  // The Exec reader alone, on the bytes as a value.
  if (const auto args = platform::ExecCommandLine(text)) {
    if (args->empty()) Fault("a command line without a program", text);
    if (platform::ExecProgramBaseName(*args).find('/') != string::npos) Fault("a program base name with a '/'", text);
  }
  if (!entry) return 0;
  if (entry->Type.empty()) Fault("an entry without a Type", text);
  const auto again = platform::ParseDesktopEntry(text, language);
  if (!again || !Same(*entry, *again)) Fault("two parses of one text differ", text);
  const auto args = platform::ExecCommandLine(entry->Exec);
  if (entry->ExecArgs != args.value_or(std::vector<string>{})) Fault("ExecArgs is not the Exec value's command line", text);
  if (entry->ExecProgram != platform::ExecProgramBaseName(entry->ExecArgs)) Fault("ExecProgram is not of ExecArgs", text);
  if (entry->ExecProgram.find('/') != string::npos) Fault("an Exec program with a '/'", text);
  for (const string* value : {&entry->Type, &entry->Icon, &entry->StartupWMClass, &entry->TryExec})
    if (!value->empty() && (value->front() == ' ' || value->back() == ' ')) Fault("a value kept its blanks", text);

  // Another group after the entry's own: the entry's keys stay (a text whose last line is
  // open gets its line break first).
  const string other = text + "\n[X-Fuzz Other Group]\nName=other\nExec=other\nIcon=other\nType=Other\n";
  const auto withOther = platform::ParseDesktopEntry(other, language);
  if (!withOther) Fault("another group made the entry unreadable", text);
  if (!Same(*entry, *withOther)) Fault("another group changed the entry's keys", text);
  return 0;
}
