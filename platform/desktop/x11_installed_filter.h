#pragma once
// A native event filter of the application for as long as this object lives: the owner of
// the installation that the X11 watchers share. Declared as the last member of the object
// that filters, so that the filter goes first and no event reaches a half-destroyed watcher.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

namespace platform::x11 {

class InstalledFilter {
 public:
  InstalledFilter() = default;
  ~InstalledFilter() {
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_);
  }
  InstalledFilter(const InstalledFilter&) = delete;
  InstalledFilter& operator=(const InstalledFilter&) = delete;

  // Installs `filter` (once; a later call does nothing).
  void Install(QAbstractNativeEventFilter* filter) {
    if (filter_ || !filter || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installNativeEventFilter(filter);
    filter_ = filter;
  }

 private:
  QAbstractNativeEventFilter* filter_ = nullptr;
};

}  // namespace platform::x11
