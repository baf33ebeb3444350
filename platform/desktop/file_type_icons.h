#pragma once
// The icons the desktop shows for a kind of file.
#include <string>
#include <vector>

namespace platform {

// Icon names for what the item is, best first: its media type's own icon, then the generic
// one ("folder" for a folder, "text-html" for a web address). Empty when the type is unknown.
std::vector<std::string> FileTypeIconNames(const std::string& item);

}  // namespace platform
