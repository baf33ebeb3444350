#include "platform/desktop/simulated_file_dialogs.h"

#include <stdexcept>

namespace platform {

std::optional<FileDialogResult> SimulatedFileDialogs::Open(const FileDialogModel& model) {
  if (open_) {
    ++refused_;
    return std::nullopt;
  }
  Action action;
  if (!actions_.empty()) {
    action = std::move(actions_.front());
    actions_.erase(actions_.begin());
  }
  shown_.push_back({model, std::nullopt});
  const std::size_t index = shown_.size() - 1;
  open_ = true;
  closed_ = false;
  struct Reset {
    bool& open;
    ~Reset() { open = false; }
  } reset{open_};
  // A copy: what runs here may open further dialogs, which grow shown_.
  if (WhileOpen) WhileOpen(ShownDialog(shown_[index]));
  if (closed_ || action.Files.empty()) return std::nullopt;
  // A test that does what the dialog does not let a user do is wrong; say so.
  if (action.Files.size() > 1 && !model.AllowMultiSelect)
    throw std::logic_error("The dialog allows one file, the test chose " + std::to_string(action.Files.size()));
  const std::size_t filter = action.Filter.value_or(model.SelectedFilter);
  if (action.Filter && filter >= model.Filters.size())
    throw std::logic_error("The dialog has no filter " + std::to_string(filter));
  FileDialogResult result{std::move(action.Files), filter};
  shown_[index].Result = result;
  return result;
}

void SimulatedFileDialogs::Close() {
  if (open_) closed_ = true;
}

void SimulatedFileDialogs::Choose(std::vector<std::string> files, std::optional<std::size_t> filter) {
  if (files.empty()) throw std::logic_error("Choose needs at least one file; Cancel cancels");
  actions_.push_back({std::move(files), filter});
}

void SimulatedFileDialogs::Cancel() { actions_.push_back({}); }

}  // namespace platform
