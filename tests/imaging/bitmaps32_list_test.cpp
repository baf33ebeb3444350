#include "imaging/bitmaps32_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/components/form_resource.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;

namespace {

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
  f.calls.clear();
  item->Bitmap32()->SetSize(2, 2);  // a picture change: item -> collection -> list
  EXPECT_EQ(f.calls, (std::vector<std::string>{"A", "B", "OnChanged"}));

  struct Step { const char* name; std::function<void()> run; int changes; };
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
  c.reset();
  f.calls.clear();
  f.list->Change();
  EXPECT_EQ(f.calls, (std::vector<std::string>{"A", "B", "OnChanged"}));

  // Unregistering a link that belongs elsewhere, or nowhere, changes nothing.
  auto other = platform::MakeComponent<TBitmaps32List>(nullptr);
  TChangeLink elsewhere, nowhere;
  other->RegisterChanges(&elsewhere);
  f.list->UnRegisterChanges(&elsewhere);
  f.list->UnRegisterChanges(&nowhere);
  EXPECT_EQ(elsewhere.Sender, other.get());
  f.calls.clear();
  f.list->Change();
  EXPECT_EQ(f.calls.size(), 3u);

  f.list.reset();
  EXPECT_EQ(f.a.Sender, nullptr);
  EXPECT_EQ(f.b.Sender, nullptr);
  other->UnRegisterChanges(&elsewhere);
  EXPECT_EQ(elsewhere.Sender, nullptr);
}

TEST(TBitmaps32List, BadIndicesAndAssignments) {
  Fixture f;
  f.list->Images()->Add();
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
  f.list->Images()->Add()->Bitmap32()->SetSize(9, 9);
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
  platform::ReadComponentText(*f.list, text);
  ASSERT_EQ(f.list->Images()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(*f.list->GetBitmap(i), *stored->GetBitmap(i))) << i;
  // Size change and assignment for each of the two non-empty pictures, the empty one's
  // assignment, then the end of the collection's update.
  EXPECT_EQ(f.calls.size(), 2u * (2 * 2 + 1 + 1));
}
