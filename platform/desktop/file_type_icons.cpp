/*
 * Finds a media type for a path or web address through Qt's MIME database, then turns it into icon
 * names to try in order.
 */
#include "platform/desktop/file_type_icons.h"

#include <QMimeDatabase>
#include <QUrl>

namespace platform {

std::vector<std::string> FileTypeIconNames(const std::string& item) {
  if (item.empty()) return {};
  const QMimeDatabase db;
  QMimeType type;
  if (item[0] == '/') {
    // May open the file, since content is consulted when the name doesn't settle the type.
    type = db.mimeTypeForFile(QString::fromStdString(item));
  } else {
    const QUrl url(QString::fromStdString(item));
    // A web page has no name to take a type from: it shows as one.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
      type = db.mimeTypeForName(QStringLiteral("text/html"));
    else
      type = db.mimeTypeForUrl(url);
  }
  // The default type, application/octet-stream, is Qt's answer for unrecognised data, so it counts
  // as unknown.
  if (!type.isValid() || type.isDefault()) return {};
  std::vector<std::string> names;
  // If both names are equal, it is listed once.
  for (const QString& n : {type.iconName(), type.genericIconName()})
    if (!n.isEmpty() && (names.empty() || names.back() != n.toStdString())) names.push_back(n.toStdString());
  return names;
}

}  // namespace platform
