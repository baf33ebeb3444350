// A drag source for the drop tests, as a file manager offers files: a small window at (X, Y)
// that starts a drag of the given files or addresses (a copy) once the mouse is pressed on
// it and moved, prints "taken" or "refused" when the drag ends, and quits.
//   drag_source X Y ITEM...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("dock-drag-source"));
    setWindowFlags(Qt::FramelessWindowHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::darkBlue);
    setPalette(p);
    setAutoFillBackground(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { start_ = e->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton) || dragging_) return;
    if ((e->position().toPoint() - start_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "taken");
    std::fflush(stdout);
    QApplication::quit();
  }

 private:
  QList<QUrl> urls_;
  QPoint start_;
  bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: drag_source X Y ITEM...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) {
    const QString item = QString::fromLocal8Bit(argv[i]);
    urls.push_back(item.startsWith('/') ? QUrl::fromLocalFile(item) : QUrl(item));
  }
  Source source(urls);
  source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 80, 80);
  source.show();
  return app.exec();
}
