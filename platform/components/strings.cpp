/*
 * Holds a list of strings and reports its edits to the owning control and to a change handler.
 * Each edit that alters the list passes through Changed, which tells OnItemChange at once and then
 * either settles or, inside an update bracket, leaves a mark for EndUpdate. Index errors are
 * thrown before anything is touched.
 */
#include "platform/components/strings.h"

#include <utility>

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/sysutils.h"

namespace platform {

const ClassInfo& TStrings::StaticClass() {
  static const ClassInfo info = ClassBuilder<TStrings>("TStrings", &TPersistent::StaticClass())
                                    .StringList("Strings", &TStrings::ToVector, &TStrings::SetStrings)
                                    .Build();
  return info;
}

const std::string& TStrings::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TStrings::SetString(int Index, const std::string& Value) {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  // Storing an equal string raises no event; a difference in case alone does count as a change.
  if (!SetField(FItems[static_cast<size_t>(Index)], Value)) return;
  Changed({TStringsChange::Kind::Replaced, Index});
}

int TStrings::Add(const std::string& S) {
  Insert(Count(), S);
  return Count() - 1;
}

void TStrings::Insert(int Index, const std::string& S) {
  // Index may equal Count, which appends; Add relies on this.
  if (Index < 0 || Index > Count()) throw EListError::IndexOutOfBounds(Index);
  FItems.insert(FItems.begin() + Index, S);
  Changed({TStringsChange::Kind::Inserted, Index});
}

void TStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError::IndexOutOfBounds(Index);
  FItems.erase(FItems.begin() + Index);
  Changed({TStringsChange::Kind::Deleted, Index});
}

void TStrings::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  // No single position describes this change, hence -1.
  Changed({TStringsChange::Kind::Reset, -1});
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[static_cast<size_t>(i)], S)) return i;
  return -1;
}

void TStrings::SetStrings(const std::vector<std::string>& Value) {
  if (!SetField(FItems, Value)) return;
  Changed({TStringsChange::Kind::Reset, -1});
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* strings = dynamic_cast<const TStrings*>(Source);
  // A source that is no TStrings, null included, goes to the base class, which tries the source's
  // AssignTo or throws.
  if (!strings) return TPersistent::Assign(Source);
  SetStrings(strings->FItems);
}

void TStrings::EndUpdate() {
  // An EndUpdate without a bracket is ignored. With two brackets open, the first call brings the
  // count from 2 to 1 and returns; the second reaches 0 and goes on.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  // The mark is cleared before the callbacks run, so a bracket opened by a handler starts afresh.
  const bool changed = std::exchange(FChangedInBracket, false);
  // Called even when nothing changed, unlike OnChange.
  if (OnListChange) OnListChange();
  if (changed) OnChange(this);
}

void TStrings::Settled() {
  if (OnListChange) OnListChange();
  OnChange(this);
}

void TStrings::Changed(const TStringsChange& change) {
  if (OnItemChange) OnItemChange(change);
  if (FUpdateCount > 0) {
    FChangedInBracket = true;
    return;
  }
  Settled();
}

}  // namespace platform
