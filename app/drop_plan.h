#pragma once
// What a drop onto a dock button does, decided from the button's command and what was
// dropped; the launcher carries it out.
#include <string>

#include "platform/windows/drop_target.h"
#include "platform/windows/shell.h"

namespace app {

struct DropPlan {
  enum class Action {
    Refuse,           // nothing changes
    MakeApplication,  // a desktop entry: the button starts its application
    OpenWith,         // files or addresses given to the button's application: Start
    OpenItem,         // the button opens the dropped file, folder or address
  };
  Action What = Action::Refuse;
  std::string Command;  // MakeApplication, OpenItem: the button's new command ...
  std::string Hint;     // ... and hint; its picture becomes empty (the item's icon is drawn)
  platform::ShellCommand Start;  // OpenWith
};

// - One desktop entry of an application: the button becomes that application. Command is the
//   entry's name where the applications/ folders find this very file by it, else its path;
//   Hint its Name in `language` (the file's name without ".desktop" when it has none).
// - Files, folders (existing, absolute paths) or addresses on a button whose command starts
//   an application, Ctrl not held: they are opened with it (platform::PlanOpenWith).
// - One file, folder or address with Ctrl held, or on a button without a command: the
//   button opens it; Hint is its last name ("page.html", "example.org").
// - Anything else is refused: no items (text), several items to keep, a missing file, a
//   command that opens no application, a command longer than a record holds, a command or
//   hint to keep with a line break (CR, LF) or NUL, which config.ini cannot hold.
DropPlan PlanDrop(const std::string& buttonCommand, const platform::DropData& drop, const std::string& language);

// The command a button keeps for the desktop entry at `path` (absolute): the entry's name
// where the applications/ folders find this very file by it, else the path.
std::string EntryCommand(const std::string& path);

}  // namespace app
