#pragma once
// The open-picture dialog component: what the dialog offers (filter, folder, title, options)
// as stored properties, and Execute, which shows it through the file dialog service and
// keeps the files the user chose. Beside the list of files a pane shows the selected picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"

namespace platform {

// Elements of a dialog's option set; the set keeps element i as bit i.
enum TOpenOption : std::uint8_t {
  ofHideReadOnly,      // accepted for stored forms: our dialogs never offer a read-only box
  ofAllowMultiSelect,  // several files can be chosen at once
  ofFileMustExist,     // only files that exist can be chosen
  ofEnableSizing,      // the user can resize the dialog
};
using TOpenOptions = unsigned;
inline constexpr TOpenOptions OpenOptionBit(TOpenOption o) { return 1u << o; }

class TOpenPictureDialog : public TComponent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TOpenPictureDialog(TComponent* AOwner);
  ~TOpenPictureDialog() override;

  // Pairs "description|patterns" joined by '|' (platform/components/file_filter.h reads it).
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { SetField(FFilter, Value); }
  // The pair selected when the dialog opens, from 1 (outside the pairs: the first); after a
  // choice, the pair that was selected then.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { SetField(FFilterIndex, Value); }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { SetField(FOptions, Value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { SetField(FTitle, Value); }
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { SetField(FInitialDir, Value); }
  // Added ("png", no dot) to a name typed without an extension.
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { SetField(FDefaultExt, Value); }

  // The full path of the file chosen (with several, the first). Set beforehand, it is offered
  // in the dialog's file-name field.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { SetField(FFileName, Value); }
  // Every file chosen, in the dialog's order; empty until a choice.
  const std::vector<std::string>& Files() const { return FFiles; }

  // Shows the dialog and returns once it has closed: true when the user chose a file, which
  // FileName and Files then hold; false when the user cancelled, and then nothing changes.
  // Our queue is served while the dialog is open. Nothing is shown, and false is returned,
  // when no file dialog service is installed, a dialog is already open, or the application
  // has been told to end (Terminate); the application's ending also closes an open dialog as
  // cancelled.
  bool Execute();
  // Whether this dialog is open (Execute has not returned yet).
  bool IsOpen() const { return FOpen; }

  // Closes the dialog if it is open.
  void BeforeDestruction() override;

 private:
  std::string FFilter;
  int FFilterIndex = 1;
  TOpenOptions FOptions = OpenOptionBit(ofHideReadOnly) | OpenOptionBit(ofEnableSizing);
  std::string FTitle;
  std::string FInitialDir;
  std::string FDefaultExt;
  std::string FFileName;
  std::vector<std::string> FFiles;
  bool FOpen = false;
  // Expires when destruction begins: Execute checks it after the dialog closes, since a
  // handler served while the dialog was open may have destroyed this component.
  std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// Makes TOpenPictureDialog known to the form reader.
void RegisterDialogClasses();

}  // namespace platform
