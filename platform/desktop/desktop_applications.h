#pragma once
// What a desktop knows of the applications installed for the user: which one it opens a
// kind of content with, its terminal, and the applications of a category. Only entries a
// menu would show are answered: never one that is hidden, kept from this desktop
// (OnlyShowIn, NotShowIn) or whose program is missing (TryExec).
#include <string>
#include <vector>

namespace platform {

struct InstalledApplication {
  std::string Path;  // the desktop entry's file, absolute
  std::string Name;  // its name in the user's language
  friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

class DesktopApplications {
 public:
  virtual ~DesktopApplications() = default;
  // The applications that open `contentType` (a media type or "x-scheme-handler/SCHEME"):
  // the desktop's default first, then the others that name the type themselves; each once.
  virtual std::vector<InstalledApplication> ForType(const std::string& contentType) = 0;
  // The desktop's terminal first (the entry whose program the system's x-terminal-emulator
  // leads to), then every application of category TerminalEmulator, by entry name.
  virtual std::vector<InstalledApplication> Terminals() = 0;
  // The applications that carry every one of `categories`, by entry name.
  virtual std::vector<InstalledApplication> InCategories(const std::vector<std::string>& categories) = 0;
  // One line for each file of the desktop's choices that could not be read (it was left
  // out), each told once.
  virtual std::vector<std::string> TakeProblems() = 0;
};

}  // namespace platform
