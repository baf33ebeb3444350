/*
 * Holds the process's single file dialog service, which the slot owns until another replaces it.
 */
#include "platform/windows/file_dialogs.h"

namespace platform {
namespace {

std::unique_ptr<FileDialogService>& Installed() {
  static std::unique_ptr<FileDialogService> service;
  return service;
}

}  // namespace

FileDialogService* CurrentFileDialogService() { return Installed().get(); }

std::unique_ptr<FileDialogService> SetFileDialogService(std::unique_ptr<FileDialogService> service) {
  // Moved out before the assignment, which would otherwise destroy the old service instead of
  // handing it to the caller.
  std::unique_ptr<FileDialogService> previous = std::move(Installed());
  Installed() = std::move(service);
  return previous;
}

void CloseOpenFileDialog() {
  if (FileDialogService* service = CurrentFileDialogService(); service && service->IsOpen()) service->Close();
}

}  // namespace platform
