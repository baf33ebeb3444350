/*
 * Runs a file dialog through the current dialog service and keeps the user's choice. Execute
 * copies the properties into a model, waits in the service's Open, and stores files and filter
 * only when something was chosen. Messages served meanwhile may destroy this object, so FLife
 * tells Execute whether its fields still exist, and FOpen tells BeforeDestruction that a dialog is
 * up.
 */
#include "platform/components/open_picture_dialog.h"

#include <optional>

#include "platform/components/application.h"
#include "platform/components/class_info.h"
#include "platform/components/file_filter.h"
#include "platform/windows/file_dialogs.h"

namespace platform {

const ClassInfo& TOpenPictureDialog::StaticClass() {
  static const ClassInfo info =
      ClassBuilder<TOpenPictureDialog>("TOpenPictureDialog", &TComponent::StaticClass())
          .Creatable()
          .String("DefaultExt", &TOpenPictureDialog::DefaultExt, &TOpenPictureDialog::SetDefaultExt, "")
          .String("FileName", &TOpenPictureDialog::FileName, &TOpenPictureDialog::SetFileName, "")
          .String("Filter", &TOpenPictureDialog::Filter, &TOpenPictureDialog::SetFilter, "")
          .Integer("FilterIndex", &TOpenPictureDialog::FilterIndex, &TOpenPictureDialog::SetFilterIndex, 1)
          .String("InitialDir", &TOpenPictureDialog::InitialDir, &TOpenPictureDialog::SetInitialDir, "")
          .Set("Options", &TOpenPictureDialog::Options, &TOpenPictureDialog::SetOptions,
               {"ofHideReadOnly", "ofAllowMultiSelect", "ofFileMustExist", "ofEnableSizing"},
               OpenOptionBit(ofHideReadOnly) | OpenOptionBit(ofEnableSizing))
          .String("Title", &TOpenPictureDialog::Title, &TOpenPictureDialog::SetTitle, "")
          .Build();
  return info;
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TComponent(AOwner) {}

TOpenPictureDialog::~TOpenPictureDialog() {
  // Covers destruction that did not go through BeforeDestruction first.
  if (!IsDestroying()) BeforeDestruction();
}

bool TOpenPictureDialog::Execute() {
  FileDialogService* service = CurrentFileDialogService();
  // Once the program is ending nobody may be there to answer a dialog.
  if (!service || FOpen || (Application && Application->Terminated())) return false;

  FileDialogModel model;
  model.Title = FTitle;
  model.InitialDir = FInitialDir;
  model.FileName = FFileName;
  model.DefaultExt = FDefaultExt;
  model.Filters = ReadFileFilter(FFilter);
  model.SelectedFilter = SelectedFilterIndex(FFilterIndex, model.Filters.size());
  model.AllowMultiSelect = (FOptions & OpenOptionBit(ofAllowMultiSelect)) != 0;
  model.FileMustExist = (FOptions & OpenOptionBit(ofFileMustExist)) != 0;
  model.Resizable = (FOptions & OpenOptionBit(ofEnableSizing)) != 0;
  model.Preview = true;

  // Taken before Open and held on the stack, so it can be asked even after the object is gone.
  const std::weak_ptr<int> alive = FLife;
  FOpen = true;
  std::optional<FileDialogResult> chosen;
  try {
    chosen = service->Open(model);
  } catch (...) {
    // The exception may arrive after this object was destroyed; then no field may be written.
    if (!alive.expired()) FOpen = false;
    throw;
  }
  if (alive.expired()) return false;  // destroyed by a handler served while the dialog was open
  FOpen = false;
  // A cancelled dialog leaves the earlier files, name and filter as they were.
  if (!chosen || chosen->Files.empty()) return false;
  FFiles = std::move(chosen->Files);
  FFileName = FFiles.front();
  // The service counts filters from 0, FilterIndex from 1: choosing 0 stores 1. An index past the
  // model's filters keeps the old value.
  if (chosen->SelectedFilter < model.Filters.size()) FFilterIndex = static_cast<int>(chosen->SelectedFilter) + 1;
  return true;
}

void TOpenPictureDialog::BeforeDestruction() {
  if (IsDestroying()) return;
  // Expires the weak pointer held by a waiting Execute, which then returns false without touching
  // the fields.
  FLife.reset();
  if (FOpen) {
    FOpen = false;
    // The dialog that Execute waits for would otherwise outlive its component.
    if (FileDialogService* service = CurrentFileDialogService()) service->Close();
  }
  TComponent::BeforeDestruction();
}

void RegisterDialogClasses() { RegisterClass(TOpenPictureDialog::StaticClass()); }

}  // namespace platform
