#pragma once
// The image list component: an ordered, stored list of TBitmap32 pictures that tells the
// registered links, then OnChanged, about every change of the list or of a picture.
#include <memory>
#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/change_link.h"
#include "platform/components/collection.h"
#include "platform/components/component.h"
#include "platform/components/event.h"

namespace imaging {

class TBitmap32Collection;

class TBitmap32Item : public platform::TCollectionItem {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TBitmap32Item(platform::TCollection* Collection);
  ~TBitmap32Item() override;

  TBitmap32* Bitmap32() const { return FBitmap32.get(); }
  // Null fails with "Cannot assign a nil to a TBitmap32Item"; another item's picture is
  // copied; any other object is ignored.
  void Assign(const platform::TPersistent* Source) override;

 private:
  void BitmapChanged();
  std::unique_ptr<TBitmap32> FBitmap32;
};

class TBitmaps32List;

class TBitmap32Collection : public platform::TCollection {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TBitmap32Collection(TBitmaps32List* Owner);

  TBitmap32Item* Add() { return static_cast<TBitmap32Item*>(platform::TCollection::Add()); }
  // Fails with "List index out of bounds (%d)".
  TBitmap32Item* Items(int Index) const { return static_cast<TBitmap32Item*>(platform::TCollection::Items(Index)); }
  void Assign(const platform::TPersistent* Source) override;
  platform::TPersistent* GetOwner() const override;
  // The owner's Change, when there is an owner.
  void Change();

 protected:
  void Update(platform::TCollectionItem* Item) override;

 private:
  TBitmaps32List* FOwner;
};

class TBitmaps32List : public platform::TComponent {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TBitmaps32List(platform::TComponent* AOwner);
  ~TBitmaps32List() override;

  TBitmap32Collection* Images() const { return FImages.get(); }
  // Images.Items(Index).Bitmap32; a bad index fails as Items does.
  TBitmap32* GetBitmap(int Index) const;

  void RegisterChanges(TChangeLink* Link);
  // Removes the first entry equal to Link and clears its Sender; nothing for a link that
  // is not registered here.
  void UnRegisterChanges(TChangeLink* Link);
  // Every link's Change in registration order, then OnChanged. A link's callback may
  // unregister or destroy links, itself included, and may start a nested Change: every link
  // still registered when its turn comes is told exactly once, one that left before its
  // turn is not told.
  virtual void Change();
  void Assign(const platform::TPersistent* Source) override;

  platform::TNotifyEvent OnChanged;

 private:
  std::vector<TChangeLink*> FLinks;
  // The position of every Change walking FLinks now (nested ones too): removing a link
  // shifts those positions so that no walk skips the link that moved into its place.
  std::vector<std::size_t*> FWalks;
  // Shared with every Change walking the links, so that a walk can tell the list is gone.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::unique_ptr<TBitmap32Collection> FImages;
};

// Makes TBitmaps32List known to the form reader by name (also done at start-up).
void RegisterImagingClasses();

}  // namespace imaging
