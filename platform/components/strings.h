#pragma once
// A list of strings, as the list controls hold their items: edits one by one or all at once,
// an update bracket, and a change event after every change (once at the end of a bracket).
#include <functional>
#include <string>
#include <vector>

#include "platform/components/event.h"
#include "platform/components/persistent.h"

namespace platform {

// What one change did, for a holder that keeps something per position (a selection).
struct TStringsChange {
  enum class Kind { Inserted, Deleted, Replaced, Reset };
  Kind kind = Kind::Reset;
  int Index = -1;  // Inserted, Deleted, Replaced: the position; Reset: every string changed
};

class TStrings : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Fails with "List index out of bounds (%d)".
  const std::string& Strings(int Index) const;
  void SetString(int Index, const std::string& Value);
  const std::string& operator[](int Index) const { return Strings(Index); }
  // Answers the new string's position.
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear();
  // The first position holding S (any case), or -1.
  int IndexOf(const std::string& S) const;

  // The whole list at once (the stored form's "Strings").
  const std::vector<std::string>& ToVector() const { return FItems; }
  void SetStrings(const std::vector<std::string>& Value);
  void Assign(const TPersistent* Source) override;

  // Inside a bracket the change event waits for the bracket's end, and fires once then
  // when anything changed.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // After every change outside a bracket, and once at the end of a bracket that changed
  // something.
  TNotifyEvent OnChange;
  // For the control that holds the list: told of each change as it happens, also inside
  // a bracket; and whenever OnChange fires (before it) and at the end of every outermost
  // bracket, so that what it held back during the bracket can go out.
  std::function<void(const TStringsChange&)> OnItemChange;
  std::function<void()> OnListChange;

 private:
  void Changed(const TStringsChange& change);
  void Settled();

  std::vector<std::string> FItems;
  int FUpdateCount = 0;
  bool FChangedInBracket = false;
};

}  // namespace platform
