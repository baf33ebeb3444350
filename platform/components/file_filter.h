#pragma once
// The text of a dialog's Filter property: pairs "description|patterns" joined by '|', the
// patterns of a pair separated by ';', e.g. "Pictures (*.png;*.bmp)|*.png;*.bmp|Icons|*.ico".
//
// Any text reads without an error:
// - The text is cut at every '|' and the parts are taken two by two. A last part without a
//   partner (an odd count of parts, as after a trailing '|') is left out; so is an empty text.
// - Patterns are cut at ';' and trimmed of blanks; empty ones are left out. A pair left
//   without any pattern lists every file ("*"). An empty description shows the patterns.
// - A pair whose description and patterns are both blank is left out.
// FilterIndex counts the pairs that are kept, from 1.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/windows/file_dialogs.h"

namespace platform {

std::vector<FileFilter> ReadFileFilter(const std::string& text);

// The pair a 1-based FilterIndex selects among `count`, as a 0-based index: the first one
// when FilterIndex is outside 1..count.
std::size_t SelectedFilterIndex(int filterIndex, std::size_t count);

}  // namespace platform
