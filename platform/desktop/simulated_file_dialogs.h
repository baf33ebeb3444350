#pragma once
// The file dialog service of the simulated desktop: every dialog that opens is recorded, and
// the test decides beforehand what the user does in it. Open returns at once, as the real
// dialog does once the user has acted; whatever the test runs in WhileOpen runs while the
// dialog is open.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/file_dialogs.h"

namespace platform {

class SimulatedFileDialogs : public FileDialogService {
 public:
  struct ShownDialog {
    FileDialogModel Model;
    std::optional<FileDialogResult> Result;  // what Open returned
  };

  // --- FileDialogService ---
  std::optional<FileDialogResult> Open(const FileDialogModel& model) override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  // --- driving the simulation ---
  // What the user does in the dialogs that open next, one action per dialog in order; a
  // dialog that opens with no action waiting is cancelled. Choose picks `files` (full paths,
  // taken as they are), with the filter at `filter` selected, or the one selected at first.
  // Mistakes in the test throw std::logic_error: Choose with no file at once, several files
  // where the dialog allows one or a filter the dialog does not list when the dialog opens.
  void Choose(std::vector<std::string> files, std::optional<std::size_t> filter = std::nullopt);
  void Cancel();
  // Runs while each dialog is open, before the user acts (a test serves the queue here as the
  // real dialog's loop does).
  std::function<void(const ShownDialog&)> WhileOpen;

  // --- what tests read ---
  const std::vector<ShownDialog>& Shown() const { return shown_; }
  // Open requests refused because a dialog was already open.
  int Refused() const { return refused_; }

 private:
  struct Action {
    std::vector<std::string> Files;  // empty: cancel
    std::optional<std::size_t> Filter;
  };
  std::vector<Action> actions_;
  std::vector<ShownDialog> shown_;
  int refused_ = 0;
  bool open_ = false;
  bool closed_ = false;
};

}  // namespace platform
