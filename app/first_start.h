#pragma once
// The first start: the settings folder has no config.ini yet. The buttons are filled, before
// the dock shows, from a preset of the system's configuration folders when one can be read,
// else from the desktop's default applications; buttons left over keep the defaults.
#include <array>
#include <string>
#include <vector>

#include "app/button_settings.h"
#include "platform/desktop/desktop_applications.h"

namespace app {

// Whether the settings folder holds no config.ini of any kind (a file, a link, anything).
bool IsFirstStart(const std::string& configFile);

// The desktop's applications for the buttons, in this order, each once, at most `count`:
// web browser, file manager, terminal, mail, text editor, then music, video, pictures,
// office documents and the desktop's settings. For each role the first application of the
// desktop's answer that no earlier button took.
struct FirstApplication {
  std::string Command;  // the entry's name, as a drop of the entry would write it (EntryCommand)
  std::string Hint;     // the entry's name in the user's language
};
std::vector<FirstApplication> ChooseFirstApplications(platform::DesktopApplications& apps, int count);

// Fills Command, Picture (empty: the entry's icon is drawn) and Hint of the first buttons
// with ChooseFirstApplications; the other fields and buttons stay as they are. Answers how
// many were filled.
int FillFromApplications(std::array<TButtonSettings, ButtonCount>& buttons, platform::DesktopApplications& apps);

}  // namespace app
