// Icon themes from any index.theme: the parser keeps only folders inside the theme, each
// once and with a size, at most 2000; and a lookup in a theme of that index finds only files
// inside the icon folders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/runtime/icon_theme.h"

namespace {

using std::string;
namespace fs = std::filesystem;

[[noreturn]] void Fault(const string& what, const string& text) {
  std::fprintf(stderr, "icon_theme_fuzz: %s (%zu bytes:", what.c_str(), text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, ")\n");
  __builtin_trap();
}

// A tree made once: icons/Fuzz/{48,scalable}/ with an icon "x", and one file outside the icon
// folder that a theme's folder names could reach ("../../outside").
struct Tree {
  Tree() {
    char pattern[] = "/tmp/icon-theme-fuzz-XXXXXX";
    root = ::mkdtemp(pattern);
    for (const char* d : {"icons/Fuzz/48", "icons/Fuzz/scalable", "outside", "icons/Fuzz/up"}) fs::create_directories(root + "/" + d);
    for (const char* f : {"icons/Fuzz/48/x.png", "icons/Fuzz/scalable/x.svg", "outside/x.png", "outside/secret.png"})
      std::ofstream(root + "/" + f) << "x";
    places.IconFolders = {root + "/icons"};
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  string root;
  platform::IconSearchPlaces places;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tree tree;
  const string text(reinterpret_cast<const char*>(data), size);
  if (const auto index = platform::ParseThemeIndex(text)) {
    if (index->Dirs.size() > 2000) Fault("more than 2000 folders", text);
    std::set<string> seen;
    for (const auto& d : index->Dirs) {
      if (d.Path.empty() || d.Path.front() == '/' || d.Path.find("..") != string::npos) Fault("a folder out of the theme: " + d.Path, text);
      if (!seen.insert(d.Path).second) Fault("a folder twice: " + d.Path, text);
      if (d.Size <= 0 || d.Scale < 1) Fault("a folder without a size", text);
    }
    for (const string& parent : index->Inherits)
      if (parent.empty()) Fault("an empty inherited theme", text);
  }
  std::ofstream(tree.root + "/icons/Fuzz/index.theme", std::ios::binary | std::ios::trunc) << text;
  platform::ForgetIconThemes();
  const string inside = fs::path(tree.root + "/icons").lexically_normal().string() + "/";
  for (const char* icon : {"x", "secret"})
    for (const int pixels : {16, 48, 96})
      if (const auto found = platform::FindIconFile(icon, pixels, "Fuzz", tree.places)) {
        const string normal = fs::path(*found).lexically_normal().string();
        if (!normal.starts_with(inside)) Fault("a lookup left the icon folders: " + *found, text);
      }
  return 0;
}
