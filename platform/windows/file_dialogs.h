#pragma once
// Dialogs that let the user choose files to open: what a dialog shows, and the small service
// that shows it. The dialog components build a FileDialogModel and keep what the service
// returns; the real desktop shows the model as a file dialog, the simulated one records it
// and lets a test decide what the user does.
//
// The contract every file dialog service keeps:
// - Open shows the dialog modally and returns once it has closed: with the full paths of the
//   files the user chose (never an empty list; one path unless the model allows several)
//   and the filter that was selected then, or nothing when the user cancelled.
// - While the dialog is open the desktop's loop goes on: our queue keeps being served
//   (posted messages, timers, sent messages), so handlers may run before Open returns. Input
//   goes to the dialog: host windows get no mouse messages while it is open.
// - One dialog at a time: Open while a dialog is open shows nothing and returns nothing at
//   once.
// - Close closes an open dialog as cancelled (its Open returns nothing); with no dialog open
//   it does nothing. It may be called from a handler served while the dialog is open.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One entry of the dialog's list of file types: the files whose names match any pattern
// ("*.png") are listed while it is selected.
struct FileFilter {
  std::string Description;
  std::vector<std::string> Patterns;  // never empty

  bool operator==(const FileFilter&) const = default;
};

struct FileDialogModel {
  std::string Title;       // empty: the desktop's usual title for opening files
  std::string InitialDir;  // the folder shown first; empty: the current folder
  std::string FileName;    // put in the file-name field when the dialog opens
  std::string DefaultExt;  // added ("png", no dot) to a typed name that has no extension
  std::vector<FileFilter> Filters;  // empty: every file is listed
  std::size_t SelectedFilter = 0;   // index into Filters of the one selected at first
  bool AllowMultiSelect = false;
  bool FileMustExist = false;  // only files that exist can be chosen
  bool Resizable = true;
  bool Preview = false;  // a pane beside the list shows the selected picture
};

struct FileDialogResult {
  std::vector<std::string> Files;  // full paths, as chosen
  std::size_t SelectedFilter = 0;  // index into the model's Filters when the user chose
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  virtual std::optional<FileDialogResult> Open(const FileDialogModel& model) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

// The service of this process; null while none is installed (dialogs then show nothing). The
// real desktop installs one when it is created; tests install the simulated one.
FileDialogService* CurrentFileDialogService();
// Installs `service` (null: none) and hands back the one it replaces.
std::unique_ptr<FileDialogService> SetFileDialogService(std::unique_ptr<FileDialogService> service);
// Closes the dialog that is open, if any: the application calls it when it terminates, so
// that an open dialog never keeps the program from ending.
void CloseOpenFileDialog();

}  // namespace platform
