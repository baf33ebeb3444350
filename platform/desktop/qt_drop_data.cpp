/*
 * Flattens a drag's URL list into UTF-8 strings, in order.
 */
#include "platform/desktop/qt_drop_data.h"

#include <QMimeData>
#include <QUrl>

namespace platform {

DropData ToDropData(const QMimeData* mime, bool control) {
  DropData data;
  data.Control = control;
  // Null is routine: after the enter event, OfferDrag passes none and refills Items itself.
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls()) {
    if (!url.isValid() || url.isEmpty()) continue;
    // "%20" becomes a space in a local path but stays encoded otherwise.
    const QString item = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    if (!item.isEmpty()) data.Items.push_back(item.toStdString());
  }
  return data;
}

}  // namespace platform
