#pragma once
// Icons by name from the desktop's icon themes, as the freedesktop icon theme rules find
// them: the theme, the themes it inherits, "hicolor", then loose icons in the icon folders
// and the pixmap folders.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct IconSearchPlaces {
  // The folders that hold themes, most important first.
  std::vector<std::string> IconFolders;
  // Folders of loose icons, searched after every theme.
  std::vector<std::string> PixmapFolders;
};

// ~/.icons, $XDG_DATA_HOME/icons (default ~/.local/share/icons), each of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share) + /icons; pixmaps in /usr/share/pixmaps.
IconSearchPlaces DefaultIconSearchPlaces();

// Whether the text can name an icon: not empty, no '/', no "..", no NUL. Anything else could
// lead out of the icon folders.
bool IsIconName(const std::string& name);

// What a theme's index.theme says (GLib's key-file parser, as the desktop's toolkits read
// it): the themes it inherits and its folders in the order listed (Directories, then
// ScaledDirectories). A folder listed twice counts once; one that is absolute or holds ".."
// (it would lead out of the icon folders), one without a group or a Size is left out; only
// the first 2000 count. None for text that is no key file or has no [Icon Theme] group.
struct ThemeIndex {
  enum class DirType { Fixed, Scalable, Threshold };
  struct Dir {
    std::string Path;  // relative to the theme's folder
    int Size = 0, Scale = 1, MinSize = 0, MaxSize = 0, Threshold = 2;
    DirType Type = DirType::Threshold;
  };
  std::vector<std::string> Inherits;
  std::vector<Dir> Dirs;
};
std::optional<ThemeIndex> ParseThemeIndex(std::string_view text);

// The file of icon `name` for a picture of `pixels` device pixels: in `theme` (an empty name
// means "hicolor"), the themes it inherits, "hicolor", then <folder>/<name>.svg|png in the
// icon folders and the pixmap folders. Within a theme a folder whose sizes hold `pixels`
// wins (an SVG in a scalable folder first, then the largest), else the nearest larger size,
// else the nearest smaller one. Only SVG and PNG files count (the decoders read no XPM).
// None for a name that IsIconName refuses or that no folder holds.
// Each theme is read once (an index.theme of more than 512 KiB is none) and kept, with the
// folders of it that exist, until a lookup asks for another `theme` first: files and folders
// added to a theme later are seen after that, or after ForgetIconThemes.
std::optional<std::string> FindIconFile(const std::string& name, int pixels, const std::string& theme,
                                        const IconSearchPlaces& places);

// Forgets the themes read so far.
void ForgetIconThemes();

}  // namespace platform
