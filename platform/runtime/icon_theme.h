#pragma once
// Icons by name from the desktop's icon themes, as the freedesktop icon theme rules find
// them: the theme, the themes it inherits, "hicolor", then loose icons in the icon folders
// and the pixmap folders.
#include <optional>
#include <string>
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

// The file of icon `name` for a picture of `pixels` device pixels: in `theme` (an empty name
// means "hicolor"), the themes it inherits, "hicolor", then <folder>/<name>.svg|png in the
// icon folders and the pixmap folders. Within a theme a folder whose sizes hold `pixels`
// wins (an SVG in a scalable folder first, then the largest), else the nearest larger size,
// else the nearest smaller one. Only SVG and PNG files count (the decoders read no XPM). None for a name that IsIconName refuses or that no
// folder holds.
std::optional<std::string> FindIconFile(const std::string& name, int pixels, const std::string& theme,
                                        const IconSearchPlaces& places);

}  // namespace platform
