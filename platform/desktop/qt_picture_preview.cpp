/*
 * Shows one picture at a time in a fixed square label with a caption below it. The constructor
 * ends by showing the empty path, so the pane starts out with its note; a later ShowFile for a new
 * path clears the old picture first, so a path that fails leaves only a caption.
 */
#include "platform/desktop/qt_picture_preview.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QVBoxLayout>

namespace platform {
namespace {

constexpr int kPaneSide = 220;

}  // namespace

QtPicturePreview::QtPicturePreview(QWidget* parent)
    : QWidget(parent), picture_(new QLabel(this)), caption_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);  // owned by this widget
  layout->setContentsMargins(8, 0, 0, 0);
  picture_->setFixedSize(kPaneSide, kPaneSide);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::StyledPanel);
  caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(picture_);
  layout->addWidget(caption_);
  layout->addStretch(1);
  ShowFile(QString());
}

void QtPicturePreview::ShowFile(const QString& path) {
  // An empty path is let through because shown_ also starts empty: otherwise the constructor's
  // call would return before the caption is set.
  if (path == shown_ && !shown_.isEmpty()) return;
  shown_ = path;
  picture_->clear();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) {
    caption_->setText(QStringLiteral("No picture selected"));
    return;
  }
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The file's own size, before any scaling; some formats only know it once read.
  QSize size = reader.size();
  // The frame is left out, so the picture never covers it.
  const QSize box = picture_->contentsRect().size();
  // Large pictures are decoded at the pane's size where the format allows it.
  if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) {
    caption_->setText(QStringLiteral("No preview"));
    return;
  }
  if (!size.isValid()) size = image.size();
  // Still needed when the size was unknown before reading: no scaled size was set then, and the
  // image arrives in full.
  if (image.width() > box.width() || image.height() > box.height())
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  picture_->setPixmap(QPixmap::fromImage(image));
  caption_->setText(QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height()));
}

}  // namespace platform
