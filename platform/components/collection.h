#pragma once
// Collections: an owned, ordered list of items of one class, with an update bracket and a
// change step after every addition, removal and clear.
#include <functional>
#include <memory>
#include <vector>

#include "platform/components/persistent.h"

namespace platform {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCollectionItem(TCollection* Collection) : FCollection(Collection) {}
  TCollection* Collection() const { return FCollection; }
  int Index() const;

 protected:
  // Tells the collection that this item changed.
  void Changed();

 private:
  friend class TCollection;
  TCollection* FCollection;
};

class TCollection : public TPersistent {
 public:
  using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;

  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TCollection(ItemFactory factory);
  ~TCollection() override;

  TCollectionItem* Add();
  void Clear();
  void Delete(int Index);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Fails with "List index out of bounds (%d)".
  TCollectionItem* Items(int Index) const;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Clear, then one new item per source item, each assigned from it, in one bracket.
  void Assign(const TPersistent* Source) override;
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Runs after an item is added or deleted, after a clear, and when a bracket ends.
  virtual void Update(TCollectionItem* Item);
  // Update unless a bracket is open.
  void Changed();

 private:
  friend class TCollectionItem;
  ItemFactory FFactory;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FUpdateCount = 0;
};

}  // namespace platform
