#pragma once
// A drag's data as the program's drop targets see it.
#include "platform/windows/drop_target.h"

class QMimeData;

namespace platform {

// Local files as paths, other addresses as text; nothing for data that carries no address.
DropData ToDropData(const QMimeData* mime, bool control);

}  // namespace platform
