#pragma once
// Where a button's picture comes from.
#include <optional>
#include <string>

#include "app/button_settings.h"
#include "platform/runtime/icon_theme.h"

namespace app {

// The desktop's icon theme and the folders icons are looked up in.
struct IconLookup {
  std::string Theme;
  platform::IconSearchPlaces Places;
  // The running desktop's theme and the user's folders.
  static IconLookup OfDesktop();
};

struct ButtonPictureFile {
  std::string Path;
  bool Icon = false;  // an icon: it fills the button whatever its own size
};

// The file of a button's picture for `pixels` device pixels, the first of:
// - a file named `Picture` in the picture folder (TForm1::PicturePath);
// - an icon named `Picture` in the desktop's theme (IconLookup);
// - for an empty `Picture`: the icon (a name or an absolute path) of the desktop entry that
//   `Command` names; or the icon of the kind of file, folder or address `Command` opens
//   (not for a program: it has no icon of its own).
// None when there is nothing to draw.
std::optional<ButtonPictureFile> FindButtonPicture(const TButtonSettings& b, int pixels, const IconLookup& icons);

}  // namespace app
