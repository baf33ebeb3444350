#pragma once
// A drag's data as the program's drop targets see it.
#include <optional>
#include <string>

#include "platform/windows/drop_target.h"

class QMimeData;
class QUrl;

namespace platform {

// The item one dragged address stands for: a file of this machine (no host, "localhost" or
// this machine's name) as its absolute path; a file of another host (also a share named as
// file:////server/…) as its address, which no button opens; any other absolute address as it
// is. None for a relative reference or an address that is not valid or not one to the shell
// (a scheme of one letter).
std::optional<std::string> DropItemOfUrl(const QUrl& url);

// The items of the data's address list in their order (see DropItemOfUrl); none for data
// that carries no address.
DropData ToDropData(const QMimeData* mime, bool control);

}  // namespace platform
