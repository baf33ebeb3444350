/*
 * Follows a picture's change through its item and collection to the list, which tells its
 * registered TChangeLinks in order of registration and then fires OnChanged. The tests record each
 * callback as a string, so both the order and the number of changes can be compared. List and
 * links point at each other, and much of the code has either side leave or be destroyed, even in
 * the middle of a notification. The rest covers bad indices, assignment and loading from stored
 * text, where the count of callbacks shows how many changes were reported.
 */
#include "imaging/bitmaps32_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/components/form_resource.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// The links are left unregistered so that each test chooses who listens and in what order. The
// callbacks hold this, so a Fixture must not be copied or moved.
struct Fixture {
  platform::ComponentPtr<TBitmaps32List> list = platform::MakeComponent<TBitmaps32List>(nullptr);
  std::vector<std::string> calls;
  TChangeLink a, b;
  Fixture() {
    a.OnChange = [this] { calls.push_back("A"); };
    b.OnChange = [this] { calls.push_back("B"); };
    list->OnChanged = platform::TNotifyEvent([this](platform::TObject* sender) {
      calls.push_back(sender == list.get() ? "OnChanged" : "OnChanged from a stranger");
    });
  }
};

}  // namespace

TEST(TBitmaps32List, ChangesReachLinksInOrderThenOnChanged) {
  Fixture f;
  f.list->Change();  // nobody registered yet
  EXPECT_EQ(f.calls, std::vector<std::string>{"OnChanged"});
  f.list->RegisterChanges(&f.a);
  f.list->RegisterChanges(&f.b);
  EXPECT_EQ(f.a.Sender, f.list.get());
  TBitmap32Item* item = f.list->Images()->Add();
  // Adding the item has already been reported; clearing leaves only the size change to be
  // compared.
  f.calls.clear();
  item->Bitmap32()->SetSize(2, 2);  // a picture change: item -> collection -> list
  EXPECT_EQ(f.calls, (std::vector<std::string>{"A", "B", "OnChanged"}));

  // changes counts notifications of the list, and each one leaves three entries: A, B and
  // OnChanged.
  struct Step { const char* name; std::function<void()> run; int changes; };
  // The steps build on each other: "add" makes a second item, which "delete" removes at index 1.
  // The picture left is 2 x 2, so assigning a 3 x 1 image reports the new size and then the
  // assignment, 2 changes or 6 entries.
  const Step steps[] = {
      {"add", [&] { f.list->Images()->Add(); }, 1},
      {"delete", [&] { f.list->Images()->Delete(1); }, 1},
      {"assign an image", [&] { TBitmap32 p; p.SetSize(3, 1); f.list->GetBitmap(0)->AssignImage(&p.Image()); }, 2},
      {"clear", [&] { f.list->Images()->Clear(); }, 1},
  };
  for (const Step& s : steps) {
    f.calls.clear();
    s.run();
    EXPECT_EQ(f.calls.size(), 3u * s.changes) << s.name;
  }
}

TEST(TBitmaps32List, LinksLeaveTheirListOnEitherSidesDestruction) {
  Fixture f;
  auto c = std::make_unique<TChangeLink>();
  c->OnChange = [&] { f.calls.push_back("C"); };
  f.list->RegisterChanges(&f.a);
  f.list->RegisterChanges(c.get());
  f.list->RegisterChanges(&f.b);
  // The link is destroyed while still registered, so it has to take itself out or the next Change
  // would call a dead object. It sits between A and B to show that the others keep their order.
  c.reset();
  f.calls.clear();
  f.list->Change();
  EXPECT_EQ(f.calls, (std::vector<std::string>{"A", "B", "OnChanged"}));

  // Unregistering a link that belongs elsewhere, or nowhere, changes nothing.
  auto other = platform::MakeComponent<TBitmaps32List>(nullptr);
  TChangeLink elsewhere, nowhere;
  other->RegisterChanges(&elsewhere);
  // The list must check that the link is its own; clearing Sender regardless would cut the link
  // off from the other list.
  f.list->UnRegisterChanges(&elsewhere);
  f.list->UnRegisterChanges(&nowhere);
  EXPECT_EQ(elsewhere.Sender, other.get());
  f.calls.clear();
  f.list->Change();
  EXPECT_EQ(f.calls.size(), 3u);

  // Here the list goes first. It has to clear each link's Sender, or the links would later try to
  // leave a list that no longer exists.
  f.list.reset();
  EXPECT_EQ(f.a.Sender, nullptr);
  EXPECT_EQ(f.b.Sender, nullptr);
  other->UnRegisterChanges(&elsewhere);
  EXPECT_EQ(elsewhere.Sender, nullptr);
}

TEST(TBitmaps32List, LinksThatLeaveWhileBeingToldMakeNoOtherLinkMissTheChange) {
  // Four links A..D; while one of them is told, it unregisters or destroys links (itself,
  // one already told, one not told yet) or starts a nested change. Every link still
  // registered hears each change once, in order; a link gone before its turn hears nothing.
  struct Case {
    const char* name;
    // Runs inside each link's callback, after the name has been recorded, and is told whose turn
    // it is.
    std::function<void(const std::string& who, TBitmaps32List& list,
                       std::map<std::string, std::unique_ptr<TChangeLink>>& links)>
        during;
    std::vector<std::string> expected;
    // during stays active for this second change, so it may meet links that are already
    // unregistered or destroyed and must then do nothing harmful.
    std::vector<std::string> next;  // the change after it
  };
  const Case cases[] = {
      {"A unregisters itself",
       [](const std::string& who, TBitmaps32List& list, auto& links) {
         if (who == "A") list.UnRegisterChanges(links["A"].get());
       },
       {"A", "B", "C", "D", "OnChanged"},
       {"B", "C", "D", "OnChanged"}},
      {"B unregisters A, already told",
       [](const std::string& who, TBitmaps32List& list, auto& links) {
         // Removing A moves the others down one place. A walk that simply counted on from B's
         // index 1 to 2 would land on D and miss C.
         if (who == "B") list.UnRegisterChanges(links["A"].get());
       },
       {"A", "B", "C", "D", "OnChanged"},
       {"B", "C", "D", "OnChanged"}},
      {"B destroys C before its turn",
       [](const std::string& who, TBitmaps32List&, auto& links) {
         // The map keeps a null entry for C, so the reset in the second change does nothing.
         if (who == "B") links["C"].reset();
       },
       {"A", "B", "D", "OnChanged"},
       {"A", "B", "D", "OnChanged"}},
      {"B unregisters A, itself and C",
       [](const std::string& who, TBitmaps32List& list, auto& links) {
         if (who != "B") return;
         // B leaves while its own callback is running. Only the registration ends, the link object
         // lives on, and the walk must still reach D.
         for (const char* name : {"A", "B", "C"}) list.UnRegisterChanges(links[name].get());
       },
       {"A", "B", "D", "OnChanged"},
       {"D", "OnChanged"}},
      {"B starts a nested change in which C unregisters itself",
       [](const std::string& who, TBitmaps32List& list, auto& links) {
         // Static because each link told is a separate call; it stops the nested change from
         // nesting again. In the first change A and B are told, then the nested walk tells A, B, C
         // and D and fires OnChanged. The outer walk resumes after B, finds C gone, and ends with
         // D and OnChanged. The flag is false again afterwards, so the second change nests too,
         // without C.
         static bool nested = false;
         if (who == "B" && !nested) {
           nested = true;
           list.Change();
           nested = false;
         } else if (who == "C" && nested) {
           list.UnRegisterChanges(links["C"].get());
         }
       },
       {"A", "B", "A", "B", "C", "D", "OnChanged", "D", "OnChanged"},
       {"A", "B", "A", "B", "D", "OnChanged", "D", "OnChanged"}},
  };
  for (const Case& c : cases) {
    auto list = platform::MakeComponent<TBitmaps32List>(nullptr);
    std::vector<std::string> calls;
    // Declared after the list, so links still registered at the end of a case are destroyed first
    // and leave a list that still exists.
    std::map<std::string, std::unique_ptr<TChangeLink>> links;
    for (const char* name : {"A", "B", "C", "D"}) {
      auto& link = links[name];
      link = std::make_unique<TChangeLink>();
      // The name is copied because the loop variable moves on, and each callback has to keep its
      // own letter.
      link->OnChange = [&, name = std::string(name), list = list.get()] {
        calls.push_back(name);
        c.during(name, *list, links);
      };
      list->RegisterChanges(link.get());
    }
    list->OnChanged = platform::TNotifyEvent([&](platform::TObject*) { calls.push_back("OnChanged"); });
    list->Change();
    EXPECT_EQ(calls, c.expected) << c.name;
    // What left is gone for good; what stayed still hears the next change.
    calls.clear();
    list->Change();
    EXPECT_EQ(calls, c.next) << c.name;
  }
}

TEST(TBitmaps32List, ALinkThatDestroysTheListEndsTheWalkWithoutTouchingIt) {
  auto list = platform::MakeComponent<TBitmaps32List>(nullptr);
  TChangeLink first, second;
  std::vector<std::string> seen;
  first.OnChange = [&] {
    seen.push_back("first");
    list.reset();  // the owner lets the list go from inside its change
  };
  second.OnChange = [&] { seen.push_back("second"); };
  list->RegisterChanges(&first);
  list->RegisterChanges(&second);
  bool changed = false;
  list->OnChanged = platform::TNotifyEvent([&](platform::TObject*) { changed = true; });
  // The list is destroyed while this Add is still reporting its change, so neither the returned
  // item nor the list may be used afterwards.
  list->Images()->Add();
  EXPECT_EQ(seen, std::vector<std::string>{"first"});
  EXPECT_FALSE(changed);
  EXPECT_EQ(first.Sender, nullptr);
  EXPECT_EQ(second.Sender, nullptr);
}

TEST(TBitmaps32List, BadIndicesAndAssignments) {
  Fixture f;
  f.list->Images()->Add();
  // With one item only index 0 is valid; these are its two neighbours.
  for (int index : {-1, 1}) {
    try {
      f.list->GetBitmap(index);
      FAIL() << index;
    } catch (const platform::EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  struct Case { const char* name; std::function<void()> run; const char* message; };
  const Case cases[] = {
      {"list", [&] { f.list->Assign(nullptr); }, "Cannot assign a nil to a TBitmaps32List"},
      {"item", [&] { f.list->Images()->Items(0)->Assign(nullptr); }, "Cannot assign a nil to a TBitmap32Item"},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      FAIL() << c.name;
    } catch (const platform::EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TBitmap32 stranger;
  f.calls.clear();
  f.list->Assign(&stranger);  // neither nil nor a list: ignored
  f.list->Images()->Items(0)->Assign(&stranger);
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(f.list->Images()->Count(), 1);
}

TEST(TBitmaps32List, AssignCopiesEveryPicture) {
  auto source = platform::MakeComponent<TBitmaps32List>(nullptr);
  for (auto [w, h] : {std::pair{4, 3}, std::pair{0, 0}, std::pair{2, 5}}) {
    TBitmap32* b = source->Images()->Add()->Bitmap32();
    b->SetSize(w, h);
    Paint(*b, static_cast<std::uint32_t>(w + 10 * h));
  }
  Fixture f;
  // The target starts with a picture of its own, so a count of 3 rather than 4 shows that Assign
  // replaces the items.
  f.list->Images()->Add()->Bitmap32()->SetSize(9, 9);
  // Only one link listens, so each change leaves two entries, A and OnChanged. Assigning the empty
  // picture changes no size and reports nothing.
  f.list->RegisterChanges(&f.a);
  f.calls.clear();
  f.list->Assign(source.get());
  ASSERT_EQ(f.list->Images()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(*f.list->GetBitmap(i), *source->GetBitmap(i))) << i;
  // Once per non-empty picture copied, once when the copy ends.
  EXPECT_EQ(f.calls.size(), 2u * 3);
}

TEST(TBitmaps32List, LoadingAStoredListReportsEveryPicture) {
  auto stored = platform::MakeComponent<TBitmaps32List>(nullptr);
  stored->SetName("Bitmaps32List1");
  for (int w : {3, 0, 2}) {
    TBitmap32* b = stored->Images()->Add()->Bitmap32();
    b->SetSize(w, w);
    Paint(*b);
  }
  const std::string text = platform::WriteComponentText(*stored);
  Fixture f;
  f.list->RegisterChanges(&f.a);
  f.calls.clear();
  // Loading reports more than Assign does, because each picture read reports its assignment even
  // when its size stays the same. That makes 4 + 1 + 1 = 6 changes, or 12 entries with one link
  // and OnChanged.
  platform::ReadComponentText(*f.list, text);
  ASSERT_EQ(f.list->Images()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(*f.list->GetBitmap(i), *stored->GetBitmap(i))) << i;
  // Size change and assignment for each of the two non-empty pictures, the empty one's
  // assignment, then the end of the collection's update.
  EXPECT_EQ(f.calls.size(), 2u * (2 * 2 + 1 + 1));
}
