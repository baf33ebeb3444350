#pragma once
// The file dialog service of the real desktop: Qt's own widget file dialog (never the
// desktop environment's, so that it behaves the same everywhere and can hold a preview
// pane), run in a nested Qt loop.
#include <memory>

#include "platform/windows/file_dialogs.h"

namespace platform {

// Needs the Qt application object; without one, Open shows nothing and returns nothing.
std::unique_ptr<FileDialogService> CreateQtFileDialogService();

}  // namespace platform
