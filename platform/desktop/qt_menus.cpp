#include "platform/desktop/qt_menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace platform {
namespace {

void AddEntries(QMenu& menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    const QString text = QString::fromLocal8Bit(entry.Caption.c_str());
    if (!entry.Children.empty()) {
      QMenu* sub = menu.addMenu(text);  // owned by `menu`
      sub->setEnabled(entry.Enabled);
      AddEntries(*sub, entry.Children);
      continue;
    }
    QAction* action = menu.addAction(text);
    action->setEnabled(entry.Enabled);
    action->setData(entry.Id);
  }
}

class QtMenuService : public MenuService {
 public:
  std::optional<int> Popup(const MenuModel& model, TPoint screen) override {
    if (open_ || !qobject_cast<QApplication*>(QCoreApplication::instance()) || model.Entries.empty())
      return std::nullopt;
    QMenu menu;
    AddEntries(menu, model.Entries);
    open_ = &menu;
    closed_ = false;
    // Qt's popup loop; our dispatch event is an ordinary posted event, so the queue keeps
    // being served in it.
    QAction* chosen = menu.exec(QPoint(screen.X, screen.Y));
    open_ = nullptr;
    if (closed_ || !chosen || !chosen->isEnabled()) return std::nullopt;
    bool ok = false;
    const int id = chosen->data().toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
  }

  void Close() override {
    if (!open_) return;
    closed_ = true;
    // Open sub-menus first: each is a popup of its own in Qt's stack of popups.
    for (QMenu* sub : open_->findChildren<QMenu*>())
      if (sub->isVisible()) sub->close();
    open_->close();
  }

  bool IsOpen() const override { return !open_.isNull(); }

 private:
  QPointer<QMenu> open_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<MenuService> CreateQtMenuService() { return std::make_unique<QtMenuService>(); }

}  // namespace platform
