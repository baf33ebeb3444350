/*
 * Finds an icon's file by walking a tree of themes and, when that fails, the loose icon folders.
 * FindIconFile starts the walk, FindInThemeAndParents goes depth first through the inherited
 * themes, LoadTheme parses each index, and LookupInTheme picks the existing file with the lowest
 * Rank. One set of visited theme names is shared by the whole search, so no theme is searched
 * twice. Nothing is kept between calls: each search reads the index files and checks the candidate
 * paths anew.
 */
#include "platform/runtime/icon_theme.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace platform {
namespace {

enum class DirType { Fixed, Scalable, Threshold };

struct ThemeDir {
  std::string Path;  // relative to the theme's folder
  // Sizes are kept unscaled, as the index gives them; Range multiplies them by Scale.
  int Size = 0;
  int Scale = 1;
  int MinSize = 0;
  int MaxSize = 0;
  int Threshold = 2;
  DirType Type = DirType::Threshold;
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

// The theme's index.theme from the first icon folder that has one; none when no folder does.
std::optional<Theme> LoadTheme(const std::string& name, const IconSearchPlaces& places) {
  // Names of inherited themes come from index files and become part of a path, so they are held to
  // the same rule as icon names.
  if (!IsIconName(name)) return std::nullopt;
  for (const std::string& folder : places.IconFolders) {
    const std::string index = folder + "/" + name + "/index.theme";
    if (!IsRegularFile(index)) continue;
    std::ifstream in(index);
    std::string line, group;
    std::vector<std::string> dirNames;
    Theme theme;
    // Keys of each group, read first; the directory list decides which groups count.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> groups;
    while (std::getline(in, line)) {
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        groups.push_back({line.substr(1, line.size() - 2), {}});
        continue;
      }
      // Lines without '=' and keys before the first group are dropped.
      const auto eq = line.find('=');
      if (eq == std::string::npos || groups.empty()) continue;
      groups.back().second.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    for (const auto& [g, keys] : groups) {
      if (g != "Icon Theme") continue;
      for (const auto& [k, v] : keys) {
        // A repeated Inherits replaces the earlier list, while the two directory lists are joined
        // into one.
        if (k == "Inherits") theme.Inherits = SplitList(v, ',');
        if (k == "Directories" || k == "ScaledDirectories")
          for (std::string& d : SplitList(v, ',')) dirNames.push_back(std::move(d));
      }
      break;
    }
    // Directories keep the order of the list, which later settles ties between equal ranks. A
    // listed directory without a group of its own is left out, and of several groups with its name
    // the first counts.
    for (const std::string& d : dirNames) {
      for (const auto& [g, keys] : groups) {
        if (g != d) continue;
        ThemeDir dir;
        dir.Path = d;
        std::string type;
        // -1 marks a missing key. The defaults are filled in after the loop because Size may stand
        // below MinSize and MaxSize in the group.
        int minSize = -1, maxSize = -1;
        for (const auto& [k, v] : keys) {
          if (k == "Size") dir.Size = ToInt(v, 0);
          else if (k == "Scale") dir.Scale = std::max(1, ToInt(v, 1));
          else if (k == "MinSize") minSize = ToInt(v, -1);
          else if (k == "MaxSize") maxSize = ToInt(v, -1);
          else if (k == "Threshold") dir.Threshold = ToInt(v, 2);
          else if (k == "Type") type = v;
        }
        if (dir.Size <= 0) break;  // a directory without a size describes nothing
        // A missing or unknown Type counts as Threshold.
        dir.Type = type == "Fixed" ? DirType::Fixed : type == "Scalable" ? DirType::Scalable : DirType::Threshold;
        dir.MinSize = minSize >= 0 ? minSize : dir.Size;
        dir.MaxSize = maxSize >= 0 ? maxSize : dir.Size;
        theme.Dirs.push_back(dir);
        break;
      }
    }
    // Indexes of the same theme in later folders are not merged in, but LookupInTheme still looks
    // for the icon files in every icon folder.
    return theme;
  }
  return std::nullopt;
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
std::optional<std::string> LookupInTheme(const std::string& name, int pixels, const std::string& themeName,
                                         const Theme& theme, const IconSearchPlaces& places) {
  std::string best;
  // Worse than anything Rank returns, so the first file found is taken.
  std::pair<int, long> bestRank{std::numeric_limits<int>::max(), 0};
  for (const ThemeDir& dir : theme.Dirs) {
    for (const std::string& folder : places.IconFolders) {
      for (const char* ext : {".svg", ".png"}) {
        const std::string path = folder + "/" + themeName + "/" + dir.Path + "/" + name + ext;
        if (!IsRegularFile(path)) continue;
        const auto rank = Rank(dir, ext[1] == 's', pixels);
        // Strictly lower, so a tie keeps the earlier find: first by the theme's directory order,
        // then by icon folder, then .svg before .png.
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
  const std::optional<Theme> theme = LoadTheme(themeName, places);
  if (!theme) return std::nullopt;
  // Any size found in this theme wins over a better fitting one in a parent.
  if (auto found = LookupInTheme(name, pixels, themeName, *theme, places)) return found;
  // A parent's own ancestors are searched before the next parent in the list.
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

std::optional<std::string> FindIconFile(const std::string& name, int pixels, const std::string& theme,
                                        const IconSearchPlaces& places) {
  if (!IsIconName(name)) return std::nullopt;
  // Zero or a negative size is searched as 1 pixel.
  pixels = std::max(1, pixels);
  std::set<std::string> visited;
  if (auto found = FindInThemeAndParents(name, pixels, theme.empty() ? "hicolor" : theme, places, visited)) return found;
  // Returns at once when the first walk already went through "hicolor", since `visited` still
  // holds it.
  if (auto found = FindInThemeAndParents(name, pixels, "hicolor", places, visited)) return found;
  // Loose icons have no stated size, so `pixels` plays no part here: the first file that exists is
  // taken.
  for (const auto* list : {&places.IconFolders, &places.PixmapFolders})
    for (const std::string& folder : *list)
      for (const char* ext : {".svg", ".png"})
        if (const std::string path = folder + "/" + name + ext; IsRegularFile(path)) return path;
  return std::nullopt;
}

}  // namespace platform
