#pragma once
// Which of the window manager's windows belong to which button: what a button's command
// tells of the windows its application opens, and the rules that pair them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/managed_windows.h"

namespace app {

// What identifies the windows of a button's application. Empty texts never match.
struct TButtonIdentity {
  std::vector<int> StartedGroups;  // process groups of programs the dock started for it
  std::string EntryName;           // a desktop entry's file name without ".desktop"
  std::string StartupWMClass;      // that entry's StartupWMClass
  std::string EntryExec;           // the base name of that entry's Exec program
  std::string Executable;          // the base name of the program the command starts
};

// What the command itself tells (StartedGroups stays empty): a desktop entry's names and
// keys, or an executable's base name. A command that opens a file or address in another
// program, or opens nothing, tells nothing.
TButtonIdentity IdentityOfCommand(const std::string& Command);

// For each button, the ids of the windows that count for it. A window the window manager
// is asked to leave off the task bar counts for none; every other window counts for at most
// one button: the first rule that pairs it with any button decides, and among the buttons
// that rule pairs it with, the first in order.
std::vector<std::vector<std::uint64_t>> MatchWindows(const std::vector<TButtonIdentity>& Buttons,
                                                     const std::vector<platform::TManagedWindow>& Windows);

// The name of the rule that paired window and button, for messages and tests; empty when
// none does (the window may still count for an earlier button).
std::string MatchingRule(const TButtonIdentity& Button, const platform::TManagedWindow& Window);

}  // namespace app
