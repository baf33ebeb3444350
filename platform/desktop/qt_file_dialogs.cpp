#include "platform/desktop/qt_file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include "platform/desktop/qt_picture_preview.h"

namespace platform {
namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "Description (pattern pattern)": the dialog reads the patterns from the last parentheses
// and, with HideNameFilterDetails, shows only the description.
QString NameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const std::string& p : filter.Patterns) patterns << QString::fromLocal8Bit(p.c_str());
  return QString::fromLocal8Bit(filter.Description.c_str()) + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// Qt has no mode for several files that need not exist: several chosen files always exist.
QFileDialog::FileMode ModeFor(const FileDialogModel& model) {
  if (model.AllowMultiSelect) return QFileDialog::ExistingFiles;
  return model.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
}

// The preview goes in a column of its own to the right of the list of files. It shows the
// file that would be chosen now: the one under the list's cursor, or the first name in the
// file-name field, which follows the list's selection and what the user types.
void AddPreview(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* preview = new QtPicturePreview(&dialog);  // owned by the dialog
  grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &QtPicturePreview::ShowFile);
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(field, &QLineEdit::textChanged, preview, [&dialog, preview] {
      const QStringList files = dialog.selectedFiles();
      preview->ShowFile(files.isEmpty() ? QString() : files.first());
    });
  }
}

// The detailed list keeps the widths Qt gave its columns for a narrower dialog: the name
// takes the room that is left, the others what they hold.
void FitColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  for (int i = 1; i < header->count(); ++i) header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

class QtFileDialogService : public FileDialogService {
 public:
  std::optional<FileDialogResult> Open(const FileDialogModel& model) override {
    if (open_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    QFileDialog dialog;
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(ModeFor(model));
    // Above the dock, whose windows all stay on top.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setWindowTitle(model.Title.empty() ? QStringLiteral("Open") : QString::fromLocal8Bit(model.Title.c_str()));
    // Qt would otherwise open where the last dialog of any program using it was left.
    dialog.setDirectory(model.InitialDir.empty() ? QDir::currentPath() : FromPath(model.InitialDir));
    QStringList names;
    for (const FileFilter& f : model.Filters) names << NameFilter(f);
    if (!names.isEmpty()) {
      dialog.setNameFilters(names);
      if (model.SelectedFilter < static_cast<std::size_t>(names.size()))
        dialog.selectNameFilter(names[static_cast<qsizetype>(model.SelectedFilter)]);
    }
    if (!model.DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromLocal8Bit(model.DefaultExt.c_str()));
    if (!model.FileName.empty()) dialog.selectFile(FromPath(model.FileName));
    if (model.Preview) AddPreview(dialog);
    FitColumns(dialog);
    dialog.setSizeGripEnabled(model.Resizable);
    // Room for the list's columns beside the preview.
    const QSize size = dialog.sizeHint().expandedTo(QSize(980, 540));
    if (model.Resizable) {
      dialog.resize(size);
    } else {
      dialog.setFixedSize(size);
    }

    open_ = &dialog;
    closed_ = false;
    // Qt's dialog loop; our dispatch event is an ordinary posted event, so the queue keeps
    // being served in it.
    const int code = dialog.exec();
    open_ = nullptr;
    if (closed_ || code != QDialog::Accepted) return std::nullopt;
    FileDialogResult result;
    for (const QString& file : dialog.selectedFiles()) result.Files.push_back(ToPath(file));
    if (result.Files.empty()) return std::nullopt;
    result.SelectedFilter = SelectedFilter(dialog, names, model.SelectedFilter);
    return result;
  }

  void Close() override {
    if (!open_) return;
    closed_ = true;
    open_->reject();
  }

  bool IsOpen() const override { return !open_.isNull(); }

 private:
  // The list's row is the pair's index even where two pairs read the same.
  static std::size_t SelectedFilter(const QFileDialog& dialog, const QStringList& names, std::size_t fallback) {
    if (const auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        combo && combo->currentIndex() >= 0 && combo->currentIndex() < names.size())
      return static_cast<std::size_t>(combo->currentIndex());
    const qsizetype i = names.indexOf(dialog.selectedNameFilter());
    return i >= 0 ? static_cast<std::size_t>(i) : fallback;
  }

  QPointer<QFileDialog> open_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<FileDialogService> CreateQtFileDialogService() { return std::make_unique<QtFileDialogService>(); }

}  // namespace platform
