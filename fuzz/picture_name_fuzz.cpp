// Picture folder names: any name, as read from the settings file, and the name the settings
// editor keeps a chosen picture under (any path as the file dialog's answer): the picture's
// path is refused unless the name is a plain file name, and a path given lies directly in the
// picture folder, by the name asked for, also once normalised.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/unit1.h"
#include "app/unit2.h"
#include "platform/runtime/sysutils.h"

namespace {

using std::string;

[[noreturn]] void Fault(const string& what, const string& name) {
  std::fprintf(stderr, "picture_name_fuzz: %s (%zu bytes:", what.c_str(), name.size());
  for (unsigned char c : name) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, ")\n");
  __builtin_trap();
}

bool PlainFileName(const string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == string::npos &&
         name.find('\0') == string::npos;
}

void CheckPicturePath(const string& name) {
  const string folder = app::TForm1::PictureFolder();
  const std::optional<string> path = app::TForm1::PicturePath(name);
  if (!path) {
    if (PlainFileName(name)) Fault("a plain file name was refused", name);
    return;
  }
  if (!PlainFileName(name)) Fault("a name that is no plain file name was given a path", name);
  if (!path->starts_with(folder)) Fault("the path is not in the picture folder", *path);
  const string rest = path->substr(folder.size());
  if (rest != name) Fault("the path names another file than asked for", *path);
  const std::filesystem::path normal = std::filesystem::path(*path).lexically_normal();
  if (normal.parent_path() != std::filesystem::path(folder).lexically_normal().parent_path() ||
      normal.filename() != std::filesystem::path(name))
    Fault("the normalised path leaves the picture folder", normal.string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    platform::OverrideExeFolder("/opt/dock/");
    return true;
  }();
  (void)ready;
  const string input(reinterpret_cast<const char*>(data), size);
  CheckPicturePath(input);

  // The editor keeps what follows the path's last '/'.
  const string name = app::TForm2::PictureName(input);
  if (name.find('/') != string::npos || !input.ends_with(name) ||
      (input.find('/') != string::npos && input[input.size() - name.size() - 1] != '/'))
    Fault("the editor's name is not the name part of the path", input);
  CheckPicturePath(name);
  return 0;
}
