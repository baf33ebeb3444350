#include "platform/desktop/qt_drop_data.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include "platform/windows/shell.h"

namespace platform {
namespace {

// A host that names this machine: a file there is one of ours.
bool IsThisMachine(const QString& host) {
  if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QString self = QSysInfo::machineHostName();
  return !self.isEmpty() && host.compare(self, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<std::string> DropItemOfUrl(const QUrl& url) {
  if (!url.isValid() || url.isEmpty() || url.isRelative()) return std::nullopt;
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0 && IsThisMachine(url.host())) {
    // The path alone: toLocalFile would make "//host/path" of a host it kept. A path that
    // itself begins with "//" (file:////server/share) names a share of another machine.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    if (!path.startsWith(QLatin1String("//"))) return path.toStdString();
  }
  // What the shell takes for an address: a scheme of one letter ("c:…") is none.
  std::string text = url.toString(QUrl::FullyEncoded).toStdString();
  if (!IsShellAddress(text)) return std::nullopt;
  return text;
}

DropData ToDropData(const QMimeData* mime, bool control) {
  DropData data;
  data.Control = control;
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls())
    if (auto item = DropItemOfUrl(url)) data.Items.push_back(std::move(*item));
  return data;
}

}  // namespace platform
