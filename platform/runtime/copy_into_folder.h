#pragma once
// Copying a file the user chose into a folder the program keeps its own files in.
#include <optional>
#include <string>

namespace platform {

// Copies `source` into `folder` (made, with its parents, when missing) under `name`, or,
// where a different file already bears that name, under the first free "stem-2.ext",
// "stem-3.ext", …. A file there with the same bytes (or `source` itself) is taken as the
// copy. The copy is written whole under a temporary name and only then given its name, so
// that neither a full disk nor a name taken meanwhile ever touches a file already there.
// Answers the name the copy has, or nothing when it could not be made.
std::optional<std::string> CopyIntoFolder(const std::string& source, const std::string& folder,
                                          const std::string& name);

// The name tried after `name` taken `attempt - 1` times: "a.png", 2 → "a-2.png"; a name
// without an extension (or only a leading dot) gets the number at its end.
std::string NumberedName(const std::string& name, int attempt);

}  // namespace platform
