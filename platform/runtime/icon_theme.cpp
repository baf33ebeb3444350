#include "platform/runtime/icon_theme.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/runtime/bounded_file.h"

namespace platform {
namespace {

using DirType = ThemeIndex::DirType;

// An index.theme larger than this is no theme: real ones are some tens of kilobytes.
constexpr std::size_t kMaxIndexBytes = 512 << 10;
// The folders of a theme that are looked at; real themes list a few hundred.
constexpr std::size_t kMaxThemeDirs = 2000;

struct ThemeDir : ThemeIndex::Dir {
  // Where the folder exists: <icon folder>/<theme>/<path> for each icon folder that has it,
  // in the icon folders' order. Found once, when the theme is read.
  std::vector<std::string> Places;
};

struct Theme {
  std::vector<ThemeDir> Dirs;
  std::vector<std::string> Inherits;
};

std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> SplitList(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, sep))
    if (const std::string t = Trim(item); !t.empty()) out.push_back(t);
  return out;
}

int ToInt(const std::string& s, int def) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // No digits, a negative number or one above 100000 gives the default. Text after the digits is
  // ignored: "48px" gives 48.
  if (end == s.c_str() || v < 0 || v > 100000) return def;
  return static_cast<int>(v);
}

// A folder name of the theme that stays inside the theme's folder: relative, no "..".
bool IsThemeFolderName(const std::string& name) {
  return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos;
}

struct KeyFileFree {
  void operator()(GKeyFile* f) const { g_key_file_free(f); }
};

std::string Value(GKeyFile* file, const std::string& group, const char* key) {
  gchar* v = g_key_file_get_string(file, group.c_str(), key, nullptr);
  std::string out = v ? Trim(v) : "";
  g_free(v);
  return out;
}

}  // namespace

std::optional<ThemeIndex> ParseThemeIndex(std::string_view text) {
  std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  constexpr const char* kGroup = "Icon Theme";
  if (!g_key_file_has_group(file.get(), kGroup)) return std::nullopt;
  ThemeIndex index;
  index.Inherits = SplitList(Value(file.get(), kGroup, "Inherits"), ',');
  std::set<std::string> seen;
  for (const char* key : {"Directories", "ScaledDirectories"})
    for (std::string& name : SplitList(Value(file.get(), kGroup, key), ',')) {
      if (index.Dirs.size() == kMaxThemeDirs) break;
      // A folder listed twice is one folder; one that would lead out of the theme is none.
      if (!IsThemeFolderName(name) || !seen.insert(name).second) continue;
      // Groups are found by name (the parser keeps them in a table), not by a walk.
      if (!g_key_file_has_group(file.get(), name.c_str())) continue;
      ThemeIndex::Dir dir;
      dir.Path = name;
      dir.Size = ToInt(Value(file.get(), name, "Size"), 0);
      if (dir.Size <= 0) continue;  // a directory without a size describes nothing
      dir.Scale = std::max(1, ToInt(Value(file.get(), name, "Scale"), 1));
      const int minSize = ToInt(Value(file.get(), name, "MinSize"), -1);
      const int maxSize = ToInt(Value(file.get(), name, "MaxSize"), -1);
      dir.Threshold = ToInt(Value(file.get(), name, "Threshold"), 2);
      const std::string type = Value(file.get(), name, "Type");
      dir.Type = type == "Fixed" ? DirType::Fixed
                 : type == "Scalable" ? DirType::Scalable
                                      : DirType::Threshold;
      dir.MinSize = minSize >= 0 ? minSize : dir.Size;
      dir.MaxSize = maxSize >= 0 ? maxSize : dir.Size;
      index.Dirs.push_back(std::move(dir));
    }
  return index;
}

namespace {

// The theme's index.theme from the first icon folder that has one, read and parsed; none
// when no folder has one that can be read.
std::optional<Theme> LoadTheme(const std::string& name, const IconSearchPlaces& places) {
  if (!IsIconName(name)) return std::nullopt;
  for (const std::string& folder : places.IconFolders) {
    const std::string index = folder + "/" + name + "/index.theme";
    if (!IsRegularFile(index)) continue;
    const std::optional<std::string> text = ReadBoundedFile(index, kMaxIndexBytes);
    const std::optional<ThemeIndex> parsed = text ? ParseThemeIndex(*text) : std::nullopt;
    if (!parsed) return std::nullopt;
    Theme theme;
    theme.Inherits = parsed->Inherits;
    // The theme's own folders in the icon folders, so that a lookup tries only those there.
    std::vector<std::string> bases;
    for (const std::string& f : places.IconFolders)
      if (IsFolder(f + "/" + name)) bases.push_back(f + "/" + name + "/");
    for (const ThemeIndex::Dir& d : parsed->Dirs) {
      ThemeDir dir;
      static_cast<ThemeIndex::Dir&>(dir) = d;
      for (const std::string& base : bases)
        if (IsFolder(base + d.Path)) dir.Places.push_back(base + d.Path + "/");
      if (dir.Places.empty()) continue;
      theme.Dirs.push_back(std::move(dir));
    }
    return theme;
  }
  return std::nullopt;
}

// The themes read in this session, by name and places; all forgotten when another theme is
// asked for first (the desktop's theme changed).
class ThemeCache {
 public:
  const std::optional<Theme>& Get(const std::string& name, const IconSearchPlaces& places) {
    std::string key = name;
    for (const auto* list : {&places.IconFolders, &places.PixmapFolders})
      for (const std::string& f : *list) key += '\n' + f;
    auto it = themes_.find(key);
    if (it == themes_.end()) it = themes_.emplace(std::move(key), LoadTheme(name, places)).first;
    return it->second;
  }
  void Asked(const std::string& theme) {
    if (theme == asked_) return;
    asked_ = theme;
    themes_.clear();
  }
  void Clear() {
    asked_.clear();
    themes_.clear();
  }

 private:
  std::string asked_;
  std::map<std::string, std::optional<Theme>> themes_;
};

ThemeCache& Cache() {
  static ThemeCache cache;
  return cache;
}
std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}

// The device pixels a folder's icons serve: [low, high].
std::pair<long, long> Range(const ThemeDir& d) {
  const long s = d.Scale;
  switch (d.Type) {
    case DirType::Fixed: return {d.Size * s, d.Size * s};
    case DirType::Scalable: return {d.MinSize * s, d.MaxSize * s};
    case DirType::Threshold: break;
  }
  // Size 24 with Threshold 2 and Scale 2 serves 44 to 52 device pixels.
  return {(d.Size - d.Threshold) * s, (d.Size + d.Threshold) * s};
}

// How well a folder's icons serve `pixels`, lower is better: a folder that holds the size
// (an SVG in a scalable folder before the others), then the nearest larger one (scaled down,
// it stays sharp), then the nearest smaller one.
std::pair<int, long> Rank(const ThemeDir& d, bool svg, int pixels) {
  const auto [low, high] = Range(d);
  // Pairs compare by their first number, then by the second; the negated upper bound lets the
  // largest size win. For 48 pixels an SVG in a scalable folder of 16 to 512 ranks {0, -512}, a
  // fixed folder of 48 {1, -48}, one of 64 {2, 16} and one of 32 {3, 16}.
  if (pixels >= low && pixels <= high) return {d.Type == DirType::Scalable && svg ? 0 : 1, -high};
  if (low > pixels) return {2, low - pixels};
  return {3, pixels - high};
}

// The best file of the icon in this one theme.
std::optional<std::string> LookupInTheme(const std::string& name, int pixels, const Theme& theme) {
  std::string best;
  std::pair<int, long> bestRank{std::numeric_limits<int>::max(), 0};
  for (const ThemeDir& dir : theme.Dirs) {
    for (const std::string& folder : dir.Places) {
      for (const char* ext : {".svg", ".png"}) {
        const std::string path = folder + name + ext;
        if (!IsRegularFile(path)) continue;
        const auto rank = Rank(dir, ext[1] == 's', pixels);
        if (rank < bestRank) best = path, bestRank = rank;
      }
    }
  }
  if (best.empty()) return std::nullopt;
  return best;
}

std::optional<std::string> FindInThemeAndParents(const std::string& name, int pixels, const std::string& themeName,
                                                 const IconSearchPlaces& places, std::set<std::string>& visited) {
  if (!visited.insert(themeName).second) return std::nullopt;  // inherited twice, or a cycle
  const std::optional<Theme>& theme = Cache().Get(themeName, places);
  if (!theme) return std::nullopt;
  if (auto found = LookupInTheme(name, pixels, *theme)) return found;
  for (const std::string& parent : theme->Inherits)
    if (auto found = FindInThemeAndParents(name, pixels, parent, places, visited)) return found;
  return std::nullopt;
}

}  // namespace

IconSearchPlaces DefaultIconSearchPlaces() {
  IconSearchPlaces places;
  const std::string home = Environment("HOME");
  if (!home.empty()) places.IconFolders.push_back(home + "/.icons");
  std::string dataHome = Environment("XDG_DATA_HOME");
  // A relative path counts as unset. Without HOME there is no default either, and the folder is
  // left out.
  if (dataHome.empty() || dataHome[0] != '/') dataHome = home.empty() ? "" : home + "/.local/share";
  if (!dataHome.empty()) places.IconFolders.push_back(dataHome + "/icons");
  std::string dirs = Environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  // SplitList yields no empty items, so d[0] is there to test; relative paths are skipped.
  for (const std::string& d : SplitList(dirs, ':'))
    if (d[0] == '/') places.IconFolders.push_back(d + "/icons");
  places.PixmapFolders.push_back("/usr/share/pixmaps");
  return places;
}

bool IsIconName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void ForgetIconThemes() {
  const std::lock_guard<std::mutex> hold(CacheLock());
  Cache().Clear();
}

std::optional<std::string> FindIconFile(const std::string& name, int pixels, const std::string& theme,
                                        const IconSearchPlaces& places) {
  if (!IsIconName(name)) return std::nullopt;
  pixels = std::max(1, pixels);
  const std::lock_guard<std::mutex> hold(CacheLock());
  Cache().Asked(theme);
  std::set<std::string> visited;
  if (auto found = FindInThemeAndParents(name, pixels, theme.empty() ? "hicolor" : theme, places, visited)) return found;
  if (auto found = FindInThemeAndParents(name, pixels, "hicolor", places, visited)) return found;
  for (const auto* list : {&places.IconFolders, &places.PixmapFolders})
    for (const std::string& folder : *list)
      for (const char* ext : {".svg", ".png"})
        if (const std::string path = folder + "/" + name + ext; IsRegularFile(path)) return path;
  return std::nullopt;
}

}  // namespace platform
