/*
 * Keeps an owned, ordered list of items and runs Update after changes unless an update bracket is
 * open. Add, Delete and the closing EndUpdate go through Changed, which tests FUpdateCount. Clear
 * and Delete cut an item's back pointer before destroying it.
 */
#include "platform/components/collection.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace platform {

const ClassInfo& TCollectionItem::StaticClass() {
  static const ClassInfo info = ClassBuilder<TCollectionItem>("TCollectionItem", &TPersistent::StaticClass()).Build();
  return info;
}

// Searches the list on each call; an item still being built by the factory is not listed yet and
// gets -1.
int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->FItems[static_cast<size_t>(i)].get() == this) return i;
  return -1;
}

void TCollectionItem::Changed() {
  if (FCollection) FCollection->Changed();
}

const ClassInfo& TCollection::StaticClass() {
  static const ClassInfo info = ClassBuilder<TCollection>("TCollection", &TPersistent::StaticClass()).Build();
  return info;
}

TCollection::TCollection(ItemFactory factory) : FFactory(std::move(factory)) {}

TCollection::~TCollection() {
  // Items are released without change steps: the owner is going too.
  FUpdateCount = 1;
  FItems.clear();
}

TCollectionItem* TCollection::Add() {
  FItems.push_back(FFactory(this));
  TCollectionItem* item = FItems.back().get();
  Changed();
  return item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  // Items are destroyed last first; one may look at the collection while it goes.
  while (!FItems.empty()) {
    std::unique_ptr<TCollectionItem> last = std::move(FItems.back());
    FItems.pop_back();
    last->FCollection = nullptr;
  }
  EndUpdate();
}

void TCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  // Unlisted and unlinked before it is destroyed, so a Changed call from its destructor cannot
  // reach the collection.
  std::unique_ptr<TCollectionItem> item = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  item->FCollection = nullptr;
  item.reset();
  Changed();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

void TCollection::EndUpdate() {
  // An unmatched call does nothing; with two brackets open, 2 to 1 stays silent and 1 to 0 runs
  // Changed.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCollection*>(Source);
  if (!source) return TPersistent::Assign(Source);
  // Keeps the count above zero, so the bracket inside Clear and the Changed in each Add stay
  // silent.
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < source->Count(); ++i) Add()->Assign(source->Items(i));
  } catch (...) {
    // Otherwise a failed copy would leave the count raised and block later updates.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

}  // namespace platform
