/*
 * Passes every reported change of a picture or of the collection up to one place, the list's
 * Change. A picture's OnChange reaches its item, the item calls its collection, and the collection
 * calls the owning list, which tells the links and then OnChanged. Callbacks may remove links or
 * destroy the list in the middle of this, so running walks share their positions through FWalks
 * and learn of the list's end through FAlive. Links are held as bare pointers, and each side
 * clears the connection when it is destroyed.
 */
#include "imaging/bitmaps32_list.h"

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace imaging {

// --- TBitmap32Item ---

const platform::ClassInfo& TBitmap32Item::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TBitmap32Item>("TBitmap32Item", &platform::TCollectionItem::StaticClass())
          .Object("Bitmap32", &TBitmap32Item::Bitmap32)
          .Build();
  return info;
}

TBitmap32Item::TBitmap32Item(platform::TCollection* Collection)
    : platform::TCollectionItem(Collection), FBitmap32(std::make_unique<TBitmap32>()) {
  // Capturing this holds because the item owns the bitmap, so the callback cannot outlive the
  // item.
  FBitmap32->OnChange = [this] { BitmapChanged(); };
}

TBitmap32Item::~TBitmap32Item() = default;

void TBitmap32Item::BitmapChanged() {
  // The cast gives null for an item without a collection or in one of another type; the change
  // then goes no further.
  if (auto* collection = dynamic_cast<TBitmap32Collection*>(Collection())) collection->Change();
}

void TBitmap32Item::Assign(const platform::TPersistent* Source) {
  if (!Source) throw platform::EConvertError::CannotAssign("nil", "TBitmap32Item");
  if (const auto* item = dynamic_cast<const TBitmap32Item*>(Source)) FBitmap32->Assign(item->Bitmap32());
}

// --- TBitmap32Collection ---

const platform::ClassInfo& TBitmap32Collection::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TBitmap32Collection>("TBitmap32Collection", &platform::TCollection::StaticClass()).Build();
  return info;
}

TBitmap32Collection::TBitmap32Collection(TBitmaps32List* Owner)
    : platform::TCollection([](platform::TCollection* c) { return std::make_unique<TBitmap32Item>(c); }),
      FOwner(Owner) {}

void TBitmap32Collection::Assign(const platform::TPersistent* Source) { platform::TCollection::Assign(Source); }

platform::TPersistent* TBitmap32Collection::GetOwner() const { return FOwner; }

// Item is not passed on: listeners learn that something changed, not which picture.
void TBitmap32Collection::Update(platform::TCollectionItem* Item) {
  platform::TCollection::Update(Item);
  Change();
}

void TBitmap32Collection::Change() {
  if (FOwner) FOwner->Change();
}

// --- TBitmaps32List ---

const platform::ClassInfo& TBitmaps32List::StaticClass() {
  // Of the three classes here only this one is marked Creatable; items come from the factory the
  // collection hands to its base.
  static const platform::ClassInfo info =
      platform::ClassBuilder<TBitmaps32List>("TBitmaps32List", &platform::TComponent::StaticClass())
          .Creatable()
          .Collection("Images", &TBitmaps32List::Images)
          .Event("OnChanged", &TBitmaps32List::OnChanged)
          .Build();
  return info;
}

// The class record is a function-local static, so it is built on demand even when this runs before
// main.
void RegisterImagingClasses() { platform::RegisterClass(TBitmaps32List::StaticClass()); }

namespace {
// Forms that hold an image list find the class by name even before anyone calls the above.
const bool registered = (RegisterImagingClasses(), true);
}  // namespace

// FImages is declared last, so the links, walks and FAlive already exist when the collection
// receives this.
TBitmaps32List::TBitmaps32List(platform::TComponent* AOwner)
    : platform::TComponent(AOwner), FImages(std::make_unique<TBitmap32Collection>(this)) {}

// FAlive goes false first, so a Change still running further up the stack stops before it touches
// FLinks. Unregistering then clears each Sender, without which a link destroyed later would call
// into a list that is gone. Starting from the back avoids shifting entries.
TBitmaps32List::~TBitmaps32List() {
  *FAlive = false;
  while (!FLinks.empty()) UnRegisterChanges(FLinks.back());
  // Pictures go without telling anyone: there is nobody left to tell.
  FImages.reset();
}

TBitmap32* TBitmaps32List::GetBitmap(int Index) const { return FImages->Items(Index)->Bitmap32(); }

// A link added by a callback is still reached by the running walk, which reads the size again at
// each step.
void TBitmaps32List::RegisterChanges(TChangeLink* Link) {
  Link->Sender = this;
  FLinks.push_back(Link);
}

// With links A, B, C and B's callback running, a walk's next is 2. Removing A moves C to index 1
// and next to 1, so C is still told; removing C leaves next at 2, now the end.
void TBitmaps32List::UnRegisterChanges(TChangeLink* Link) {
  for (std::size_t i = 0; i < FLinks.size(); ++i)
    if (FLinks[i] == Link) {
      Link->Sender = nullptr;
      FLinks.erase(FLinks.begin() + static_cast<std::ptrdiff_t>(i));
      // A walk positioned after the removed entry moves back with the entries behind it.
      for (std::size_t* next : FWalks)
        if (*next > i) --*next;
      return;
    }
}

void TBitmaps32List::Change() {
  // By index, re-reading the size; `next` is kept right by UnRegisterChanges while a
  // callback runs. A callback may also destroy the list: nothing of it is touched then.
  const std::shared_ptr<bool> alive = FAlive;
  std::size_t next = 0;
  // The walk publishes the address of its local position, so it must be withdrawn on every way
  // out, exceptions included. Nested walks finish first, which makes pop_back remove the right
  // entry. Done tests alive because FWalks is gone once the list is destroyed.
  FWalks.push_back(&next);
  struct Done {
    std::vector<std::size_t*>& walks;
    const std::shared_ptr<bool>& alive;
    ~Done() {
      if (*alive) walks.pop_back();
    }
  } done{FWalks, alive};
  while (*alive && next < FLinks.size()) FLinks[next++]->Change();
  // Also skipped when the last link's callback destroyed the list.
  if (*alive) OnChanged(this);
}

void TBitmaps32List::Assign(const platform::TPersistent* Source) {
  if (!Source) throw platform::EConvertError::CannotAssign("nil", "TBitmaps32List");
  // Only the pictures are copied; the links and the OnChanged handler of both lists stay as they
  // are.
  if (const auto* list = dynamic_cast<const TBitmaps32List*>(Source)) FImages->Assign(list->Images());
}

}  // namespace imaging
