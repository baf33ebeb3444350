#pragma once
// The preview pane of the file dialog: the picture at a path, scaled down to fit the pane,
// and its size in pixels. Decoded with Qt's image reader: it is only a preview, the program
// loads its pictures with its own decoders.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace platform {

class QtPicturePreview : public QWidget {
 public:
  explicit QtPicturePreview(QWidget* parent = nullptr);

  // Shows the picture at `path`; a folder, an empty path, a missing file or one Qt cannot
  // read shows an empty pane with a note.
  void ShowFile(const QString& path);

 private:
  QLabel* picture_;  // owned by this widget, as is the caption
  QLabel* caption_;
  QString shown_;  // the path shown, so that the same file is not decoded again
};

}  // namespace platform
