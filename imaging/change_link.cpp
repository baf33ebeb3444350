/*
 * Ties a link's lifetime to its registration: destruction unregisters it, and Change forwards to
 * the optional handler.
 */
#include "imaging/change_link.h"

#include "imaging/bitmaps32_list.h"

namespace imaging {

TChangeLink::~TChangeLink() {
  if (Sender) Sender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange();
}

}  // namespace imaging
