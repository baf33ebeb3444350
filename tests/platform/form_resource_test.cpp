// Components read from and written to their stored text form.
#include "platform/components/form_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/components/class_info.h"
#include "platform/components/collection.h"
#include "platform/components/component.h"
#include "platform/components/form.h"
#include "platform/runtime/errors.h"
#include "platform/windows/window_system.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace platform {
namespace {

// The order in which setters and Loaded calls ran, shared by the test classes below. The fixture
// clears it before each test, because the tests compare it as a whole.
std::vector<std::string> g_log;

// An object held inside a component and stored through it, as in "Effect.Speed = 2.5". Its setter
// can refuse a value, which lets a test see how such a failure leaves the reader.
class TTestEffect : public TPersistent {
 public:
  static const ClassInfo& StaticClass() {
    // Speed is declared without a default, so it is written even while it still has its initial
    // value 1.
    static const ClassInfo info = ClassBuilder<TTestEffect>("TTestEffect", &TPersistent::StaticClass())
                                      .Float("Speed", &TTestEffect::Speed, &TTestEffect::SetSpeed)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  float Speed() const { return FSpeed; }
  void SetSpeed(float v) {
    // Thrown before the field is touched. The reader has to turn this plain Exception into an
    // EReadError.
    if (v < 0) throw Exception("The speed can not be negative");
    if (SetField(FSpeed, v)) g_log.push_back("Speed");
  }

 private:
  float FSpeed = 1;
};

// A collection item with one ordinary property and one block of bytes, to cover both ways of
// storing a value.
class TTestItem : public TCollectionItem {
 public:
  static const ClassInfo& StaticClass() {
    static const ClassInfo info = ClassBuilder<TTestItem>("TTestItem", &TCollectionItem::StaticClass())
                                      .Integer("Value", &TTestItem::Value, &TTestItem::SetValue)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  using TCollectionItem::TCollectionItem;
  int Value() const { return FValue; }
  void SetValue(int v) { FValue = v; }
  // Data is not part of the class information; it is announced to the filer here instead. Reading
  // replaces the whole vector, and writing hands out a copy of it.
  void DefineProperties(TFiler& filer) override {
    filer.DefineBinaryProperty(
        "Data", [this](const std::vector<std::uint8_t>& b) { Data = b; },
        [this](std::vector<std::uint8_t>& b) { b = Data; }, true);
  }
  std::vector<std::uint8_t> Data;

 private:
  int FValue = 0;
};

class TTestItems : public TCollection {
 public:
  // The base class gets a function that makes the items, so each item added is a TTestItem and the
  // static casts in the tests are valid.
  TTestItems() : TCollection([](TCollection* c) { return std::make_unique<TTestItem>(c); }) {}
  int updates = 0;

 protected:
  // Counts the change steps, so a test can tell one update for a whole stored collection from one
  // update per item.
  void Update(TCollectionItem*) override { ++updates; }
};

// The names given to Enumeration in TTestThing stand in this same order; a new value has to be
// added in both places.
enum TMode : std::uint8_t { mdOff, mdSlow, mdFast };

// A component with properties of many stored kinds: plain values, a reference to another
// component, an event, a nested object and a collection. The number and partner setters write to
// g_log, so a test can see when the reader calls them.
class TTestThing : public TComponent {
 public:
  static const ClassInfo& StaticClass() {
    // The last argument on some lines is the declared default, and a value equal to it is not
    // written. Ratio has none, so it is always stored.
    static const ClassInfo info =
        ClassBuilder<TTestThing>("TTestThing", &TComponent::StaticClass())
            .Creatable()
            .Integer("Number", &TTestThing::Number, &TTestThing::SetNumber, 5)
            .Float("Ratio", &TTestThing::Ratio, &TTestThing::SetRatio)
            .Boolean("Flag", &TTestThing::Flag, &TTestThing::SetFlag, false)
            .Enumeration("Mode", &TTestThing::Mode, &TTestThing::SetMode, {"mdOff", "mdSlow", "mdFast"}, mdOff)
            .Set("Styles", &TTestThing::Styles, &TTestThing::SetStyles, {"stA", "stB", "stC"}, 0u)
            .String("Text", &TTestThing::Text, &TTestThing::SetText, std::string())
            .Component<TTestThing>("Partner", &TTestThing::Partner, &TTestThing::SetPartner)
            .Event("OnPing", &TTestThing::OnPing)
            .Object("Effect", &TTestThing::Effect)
            .Collection("Items", &TTestThing::Items)
            .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  explicit TTestThing(TComponent* owner) : TComponent(owner) {}

  int Number() const { return FNumber; }
  // Logs every call, even one with an unchanged value, since the log is about when the reader
  // calls setters.
  void SetNumber(int v) {
    FNumber = v;
    g_log.push_back(Name() + ".Number");
  }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  bool Flag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  TMode Mode() const { return FMode; }
  void SetMode(TMode v) { FMode = v; }
  unsigned Styles() const { return FStyles; }
  void SetStyles(unsigned v) { FStyles = v; }
  std::string Text() const { return FText; }
  void SetText(const std::string& v) { FText = v; }
  TTestThing* Partner() const { return FPartner; }
  // The old partner must forget this component before the pointer changes, and the new one must
  // know it, so that its destruction reaches Notification below. Passing null only clears the
  // reference.
  void SetPartner(TTestThing* v) {
    if (FPartner) FPartner->RemoveFreeNotification(this);
    FPartner = v;
    if (v) v->FreeNotification(this);
    g_log.push_back(Name() + ".Partner=" + (v ? v->Name() : "nil"));
  }
  // Effect and Items point to members, so they live as long as the component and the caller must
  // not free them.
  TTestEffect* Effect() { return &FEffect; }
  TTestItems* Items() { return &FItems; }
  TNotifyEvent OnPing;

  void Loaded() override {
    TComponent::Loaded();
    g_log.push_back(Name() + ".Loaded");
  }
  // Clears the reference when the partner goes away; without this FPartner would keep pointing at
  // a destroyed component. Other components and operations are left to the base class.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == FPartner) SetPartner(nullptr);
  }

 private:
  // Must equal the default declared for Number in StaticClass: that value is left out when
  // writing, so a new object has to start with it to read back the same.
  int FNumber = 5;
  double FRatio = 0;
  bool FFlag = false;
  TMode FMode = mdOff;
  unsigned FStyles = 0;
  std::string FText;
  TTestThing* FPartner = nullptr;
  TTestEffect FEffect;
  TTestItems FItems;
};

// The root of the stored forms. It offers the two things a stored form can bind to by name: a
// handler method for events and a field for a child component.
class TTestRoot : public TComponent {
 public:
  static const ClassInfo& StaticClass() {
    static const ClassInfo info = ClassBuilder<TTestRoot>("TTestRoot", &TComponent::StaticClass())
                                      .Method("Thing1Ping", &TTestRoot::Thing1Ping)
                                      .Field("Thing1", &TTestRoot::Thing1)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  explicit TTestRoot(TComponent* owner) : TComponent(owner) {}
  void Thing1Ping(TObject* sender) { pings.push_back(sender); }
  void Loaded() override {
    TComponent::Loaded();
    g_log.push_back("Root.Loaded");
  }

  // Set by the reader when it creates the child called Thing1. It does not own the child; the root
  // does, as its owner.
  TTestThing* Thing1 = nullptr;
  std::vector<TObject*> pings;
};

// Thing1 names Thing2 before Thing2 exists, which forces a late reference, while Thing2 refers
// back to a component already made. In the text value a doubled quote is one quote and #9 is a
// tab. The set [stA, stC] has bits 0 and 2 and so reads as 5.
const char* kStored = R"(object Root: TTestRoot
  Tag = 3
  object Thing1: TTestThing
    Number = 7
    Ratio = 0.25
    Flag = True
    Mode = mdFast
    Styles = [stA, stC]
    Text = 'it''s'#9'ok'
    Partner = Thing2
    OnPing = Thing1Ping
    Effect.Speed = 2.5
    Items = <
      item
        Value = 1
        Data = {
          89504E47}
      end
      item
        Value = 2
      end>
  end
  object Thing2: TTestThing
    Partner = Thing1
  end
end
)";

// Gives each test an empty log and a known TTestThing class.
class FormResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The reader creates children by the class name in the text, so the class has to be registered
    // first. TTestRoot needs no registration, because the tests make the root themselves and pass
    // it in.
    RegisterClass(TTestThing::StaticClass());
  }
};

TEST_F(FormResourceTest, ReadsThroughSettersAndResolvesReferencesInReadingOrder) {
  auto root = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*root, kStored);

  ASSERT_EQ(root->ComponentCount(), 2);
  auto* t1 = dynamic_cast<TTestThing*>(root->Components(0));
  auto* t2 = dynamic_cast<TTestThing*>(root->Components(1));
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(root->Thing1, t1);
  EXPECT_EQ(root->GetTag(), 3);
  EXPECT_EQ(t1->Number(), 7);
  EXPECT_EQ(t1->Ratio(), 0.25);
  EXPECT_TRUE(t1->Flag());
  EXPECT_EQ(t1->Mode(), mdFast);
  EXPECT_EQ(t1->Styles(), 5u);
  EXPECT_EQ(t1->Text(), "it's\tok");
  EXPECT_EQ(t1->Effect()->Speed(), 2.5f);
  ASSERT_EQ(t1->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(t1->Items()->Items(0))->Data, (std::vector<std::uint8_t>{0x89, 0x50, 0x4E, 0x47}));
  EXPECT_EQ(static_cast<TTestItem*>(t1->Items()->Items(1))->Value(), 2);
  // One change step for the whole stored collection.
  EXPECT_EQ(t1->Items()->updates, 1);

  // Thing2 did not exist when Thing1's reference was read: it is set once reading ends,
  // after Thing2's own reference to the existing Thing1. Loaded: root first, then in order.
  const std::vector<std::string> expected = {"Thing1.Number", "Speed",           "Thing2.Partner=Thing1",
                                             "Thing1.Partner=Thing2", "Root.Loaded", "Thing1.Loaded",
                                             "Thing2.Loaded"};
  // Compared as a whole, so an extra or missing setter call fails as well as a wrong order. Thing2
  // has no Number line, and therefore no Number entry here.
  EXPECT_EQ(g_log, expected);
  EXPECT_FALSE(t1->IsLoading());

  // Calling the event shows that the stored handler name was bound to this root, and that the
  // sender is passed on.
  t1->OnPing(t1);
  ASSERT_EQ(root->pings.size(), 1u);
  EXPECT_EQ(root->pings[0], t1);
}

// The first text is hand-written, so it is not compared with the output; instead the written text
// is read into a second root and must come out identical. Thing2 shows what is left out: its
// Number is still 5 and is missing, while Ratio and Speed, which have no default, are present.
TEST_F(FormResourceTest, WriteThenReadGivesTheSameText) {
  auto root = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*root, kStored);
  const std::string written = WriteComponentText(*root);
  // Values equal to a declared default are left out; those without one are always stored.
  EXPECT_NE(written.find("object Thing2: TTestThing\n    Ratio = 0.0\n    Partner = Thing1\n    Effect.Speed = 1.0\n"
                         "    Items = <>\n  end"),
            std::string::npos)
      << written;
  auto again = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*again, written);
  EXPECT_EQ(WriteComponentText(*again), written);
  // Also checks the parser and printer by themselves, with no components involved.
  EXPECT_EQ(ParseFormText(written), ParseFormText(PrintFormText(ParseFormText(written))));
}

// Each text has a single fault and gets a new root, so nothing from a failed read carries over. In
// the odd binary row {ABC} has three hex digits, which do not make whole bytes. The last row fails
// in the setter, not in the parser.
TEST_F(FormResourceTest, BadStoredFormsFailWithAReadError) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"unknown class", "object R: TTestRoot\n object X: TNoSuchClass\n end\nend\n"},
      {"unknown property", "object R: TTestRoot\n object X: TTestThing\n Nope = 1\n end\nend\n"},
      {"wrong value kind", "object R: TTestRoot\n object X: TTestThing\n Number = 'a'\n end\nend\n"},
      {"unknown enumeration value", "object R: TTestRoot\n object X: TTestThing\n Mode = mdWarp\n end\nend\n"},
      {"missing reference", "object R: TTestRoot\n object X: TTestThing\n Partner = Ghost\n end\nend\n"},
      {"missing handler", "object R: TTestRoot\n object X: TTestThing\n OnPing = Nowhere\n end\nend\n"},
      {"missing end", "object R: TTestRoot\n object X: TTestThing\n"},
      {"unterminated string", "object R: TTestRoot\n Tag = 'abc\nend\n"},
      {"odd binary", "object R: TTestRoot\n object X: TTestThing\n Items = <item Data = {ABC} end>\n end\nend\n"},
      {"value its setter refuses", "object R: TTestRoot\n object X: TTestThing\n Effect.Speed = -1\n end\nend\n"},
  };
  for (const auto& c : cases) {
    auto root = MakeComponent<TTestRoot>(nullptr);
    EXPECT_THROW(ReadComponentText(*root, c.text), EReadError) << c.name;
  }
}

// The values are chosen for what a careless narrowing to 32 bits would do: 4294967296 would become
// 0, and 9223372036854775807 would become -1. The value of twenty nines does not even fit in 64
// bits.
TEST_F(FormResourceTest, IntegersBeyondTheirPropertyFailNamingTheProperty) {
  const struct {
    const char* property;
    const char* text;
  } cases[] = {
      {"Tag", "object R: TTestRoot\n Tag = 2147483648\nend\n"},
      {"Tag", "object R: TTestRoot\n Tag = -2147483649\nend\n"},
      {"Tag", "object R: TTestRoot\n Tag = 4294967296\nend\n"},
      {"Number", "object R: TTestRoot\n object X: TTestThing\n Number = 9223372036854775807\n end\nend\n"},
      {"Number", "object R: TTestRoot\n object X: TTestThing\n Number = 99999999999999999999\n end\nend\n"},
      {"Value", "object R: TTestRoot\n object X: TTestThing\n Items = <item Value = 2147483648 end>\n end\nend\n"},
  };
  for (const auto& c : cases) {
    auto root = MakeComponent<TTestRoot>(nullptr);
    // Caught by hand instead of with EXPECT_THROW, because the message has to be looked at: it
    // must name the property.
    try {
      ReadComponentText(*root, c.text);
      ADD_FAILURE() << "read without error: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.property), std::string::npos) << e.what();
    }
  }
  // The limits themselves are values like any other.
  auto root = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*root, "object R: TTestRoot\n Tag = -2147483648\n object X: TTestThing\n Number = 2147483647\n end\nend\n");
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not give
  // an int constant.
  EXPECT_EQ(root->GetTag(), -2147483647 - 1);
  EXPECT_EQ(dynamic_cast<TTestThing*>(root->Components(0))->Number(), 2147483647);
}

// Objects nested `levels` deep (the root counts as one), or collections nested in items.
std::string NestedObjects(int levels) {
  std::string text = "object R: TTestRoot\n";
  // Starts at one because the root is already a level: with levels = 3 the text opens R, X1 and X2
  // and then closes three times.
  for (int i = 1; i < levels; ++i) text += "object X" + std::to_string(i) + ": TTestThing\n";
  for (int i = 0; i < levels; ++i) text += "end\n";
  return text;
}
std::string NestedCollections(int levels) {
  // With levels = 2 this gives "<item Items = <> end>", one collection inside the item of another.
  std::string text = "object R: TTestRoot\n Items = ";
  for (int i = 1; i < levels; ++i) text += "<item Items = ";
  text += "<>";
  for (int i = 1; i < levels; ++i) text += " end>";
  return text + "\nend\n";
}

// A depth of 200000 could use up the stack if each level were a nested call without a limit; it
// has to fail in the same way as one level too many.
TEST_F(FormResourceTest, NestingBeyondTheLimitIsAReadErrorNotACrash) {
  auto root = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*root, NestedObjects(kMaxFormNesting));
  // The nested components all belong to the root rather than to the one around them, and the root
  // itself takes one level, hence the minus one.
  EXPECT_EQ(root->ComponentCount(), kMaxFormNesting - 1);
  // Only parsed, not read into a component, as TTestRoot has no Items property.
  EXPECT_NO_THROW(ParseFormText(NestedCollections(kMaxFormNesting - 1)));
  for (int levels : {kMaxFormNesting + 1, 200000}) {
    auto other = MakeComponent<TTestRoot>(nullptr);
    EXPECT_THROW(ReadComponentText(*other, NestedObjects(levels)), EReadError) << levels;
    // A failed read must leave no components behind in the root.
    EXPECT_EQ(other->ComponentCount(), 0) << levels;
    EXPECT_THROW(ParseFormText(NestedCollections(levels)), EReadError) << levels;
  }
}

class TBoundsForm : public TForm {
 public:
  explicit TBoundsForm(TComponent* owner) : TForm(owner) {}
};

// The rows put the position before the size and the size before the position, since each setter
// works on the bounds that the earlier ones left. With Left at 2147483647 and a width of 353 the
// right edge does not fit in 32 bits, so the position has to give way and not the width.
TEST_F(FormResourceTest, BoundsAtTheIntegerLimitsNeverWrapAround) {
  // Has to exist before the forms create their windows, and outlives them, as each form lasts for
  // only one pass of the loop.
  testing_support::SimulatedWindowSystem windows;
  const std::int64_t kMax = 2147483647;
  const struct {
    const char* text;
    std::int64_t width, height;
  } cases[] = {
      {"object F: TBoundsForm\n Left = 2147483647\n Top = 2147483647\n ClientWidth = 353\n ClientHeight = 652\nend\n",
       353, 652},
      {"object F: TBoundsForm\n Left = -2147483648\n Top = -2147483648\n ClientWidth = 2147483647\n"
       " ClientHeight = 2147483647\nend\n",
       kMax, kMax},
      {"object F: TBoundsForm\n ClientWidth = 2147483647\n ClientHeight = 2147483647\n Left = 100\n Top = 100\nend\n",
       kMax, kMax},
  };
  for (const auto& c : cases) {
    auto form = MakeComponent<TBoundsForm>(nullptr);
    ReadComponentText(*form, c.text);
    // Whatever gives way, the window's rectangle stays ordered and as wide as asked.
    const TRect r = GetWindowBounds(form->Handle());
    EXPECT_LE(r.Left, r.Right) << c.text;
    EXPECT_LE(r.Top, r.Bottom) << c.text;
    // Subtracted in 64 bits so that the check itself cannot overflow if the edges are far apart.
    EXPECT_EQ(std::int64_t{r.Right} - r.Left, c.width) << c.text;
    EXPECT_EQ(std::int64_t{r.Bottom} - r.Top, c.height) << c.text;
    // The form's own idea of its position must follow the window when the position was moved to
    // make the size fit.
    EXPECT_EQ(form->Left(), r.Left) << c.text;
    EXPECT_EQ(form->Width(), c.width) << c.text;
  }
}

// Thing1 and Thing2 refer to each other, so destroying one has to clear the pointer in the other.
TEST_F(FormResourceTest, OwnerDestroysWhatItOwnsAndFreeNotificationsClearReferences) {
  auto root = MakeComponent<TTestRoot>(nullptr);
  ReadComponentText(*root, kStored);
  auto* t1 = dynamic_cast<TTestThing*>(root->Components(0));
  auto* t2 = dynamic_cast<TTestThing*>(root->Components(1));
  g_log.clear();
  // RemoveComponent hands the ownership to the caller, so t2 stays alive until taken is reset
  // below.
  ComponentPtr<TComponent> taken = root->RemoveComponent(t2);
  ASSERT_EQ(taken.get(), t2);
  taken.reset();
  EXPECT_EQ(t1->Partner(), nullptr);
  EXPECT_EQ(root->ComponentCount(), 1);
  // The component is called Thing1; finding it as "thing1" shows that the lookup ignores case.
  EXPECT_EQ(root->FindComponent("thing1"), t1);
  root.reset();  // destroys Thing1 too; under valgrind nothing is left
}

// Two items make 2 the first invalid index, and the message has to carry the index that was asked
// for. A negative index is refused in the same way, and assigning null is a conversion error.
TEST(Collection, ItemsOutOfRangeAndAssign) {
  TTestItems a;
  a.Add();
  a.Add();
  static_cast<TTestItem*>(a.Items(1))->SetValue(9);
  try {
    a.Items(2);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  EXPECT_THROW(a.Items(-1), EListError);
  TTestItems b;
  b.updates = 0;
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

}  // namespace
}  // namespace platform
