// Popup menus and their items on the simulated desktop: what the menu shows, when a chosen
// item acts, items and menus that go while the menu is open, and the stored form.
#include "platform/components/popup_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/components/application.h"
#include "platform/components/class_info.h"
#include "platform/components/form_resource.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace platform {
namespace {

// A form-like root holding the launcher's menu: the handlers record who clicked.
class TMenuRoot : public TComponent {
 public:
  static const ClassInfo& StaticClass() {
    static const ClassInfo info = ClassBuilder<TMenuRoot>("TMenuRoot", &TComponent::StaticClass())
                                      .Method("Button1Click", &TMenuRoot::Button1Click)
                                      .Method("Close1Click", &TMenuRoot::Close1Click)
                                      .Field("PopupMenu1", &TMenuRoot::PopupMenu1)
                                      .Field("Button1", &TMenuRoot::Button1)
                                      .Field("N2", &TMenuRoot::N2)
                                      .Field("Close1", &TMenuRoot::Close1)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  explicit TMenuRoot(TComponent* owner) : TComponent(owner) {}

  void Button1Click(TObject* sender) { Record("Button1Click", sender); }
  void Close1Click(TObject* sender) { Record("Close1Click", sender); }
  void Record(const std::string& what, TObject* sender) {
    const auto* item = dynamic_cast<TMenuItem*>(sender);
    clicks.push_back(what + "(" + (item ? item->Name() : "?") + ")");
    if (onClick) onClick();
  }

  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Button1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* Close1 = nullptr;
  std::vector<std::string> clicks;
  std::function<void()> onClick;
};

class TNotAMenu : public TComponent {
 public:
  static const ClassInfo& StaticClass() {
    static const ClassInfo info = ClassBuilder<TNotAMenu>("TNotAMenu", &TComponent::StaticClass()).Creatable().Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  using TComponent::TComponent;
};

// The launcher's menu as its form stores it.
const char* kLauncherMenu = R"(object Root: TMenuRoot
  object PopupMenu1: TPopupMenu
    object Button1: TMenuItem
      Caption = 'Option...'
      OnClick = Button1Click
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object Close1: TMenuItem
      Caption = 'Close'
      OnClick = Close1Click
    end
  end
end
)";

class PopupMenuTest : public testing_support::SimulatedDesktopFixture {
 public:
  void SetUp() override {
    RegisterMenuClasses();
    RegisterClass(TMenuRoot::StaticClass());
    root = MakeComponent<TMenuRoot>(nullptr);
    ReadComponentText(*root, kLauncherMenu);
    ASSERT_TRUE(root->PopupMenu1 && root->Button1 && root->N2 && root->Close1);
    menu = root->PopupMenu1;
  }
  // Destroys a component whoever owns it.
  static void Free(TComponent* c) { ComponentDeleter{}(c); }

  ComponentPtr<TMenuRoot> root;
  TPopupMenu* menu = nullptr;
};

TEST_F(PopupMenuTest, OpeningShowsTheVisibleItemsInOrderAtThePoint) {
  auto* hidden = NewComponent<TMenuItem>(*root);
  hidden->SetCaption("Hidden");
  hidden->SetVisible(false);
  menu->Items()->Add(hidden);
  root->Close1->SetEnabled(false);

  menu->Popup(300, 400);

  ASSERT_EQ(menus().Shown().size(), 1u);
  const auto& shown = menus().Shown()[0];
  EXPECT_EQ(shown.At, (TPoint{300, 400}));
  EXPECT_EQ(SimulatedMenus::Captions(shown.Model), (std::vector<std::string>{"Option...", "-", "Close"}));
  EXPECT_TRUE(shown.Model.Entries[1].IsSeparator());
  EXPECT_TRUE(shown.Model.Entries[0].Enabled);
  EXPECT_FALSE(shown.Model.Entries[2].Enabled);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(Pump(), 0);  // dismissed: nothing was posted
}

TEST_F(PopupMenuTest, AChosenItemActsOnceFromTheQueueAfterPopupReturned) {
  menus().Choose("Close");
  bool openDuringPopup = false;
  menus().WhileOpen = [&](const SimulatedMenus::ShownMenu&) { openDuringPopup = menu->IsOpen(); };
  menu->Popup(10, 20);
  EXPECT_TRUE(openDuringPopup);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_TRUE(root->clicks.empty()) << "an item must not act inside Popup";
  ASSERT_TRUE(menus().Shown()[0].Result.has_value());
  EXPECT_EQ(*menus().Shown()[0].Result, root->Close1->Command());

  Pump();
  Pump();
  EXPECT_EQ(root->clicks, (std::vector<std::string>{"Close1Click(Close1)"}));
  EXPECT_TRUE(desktop().ErrorReports().empty());
}

TEST_F(PopupMenuTest, OnlyEnabledItemsThatAreNotLinesOrSubMenusCanBeChosen) {
  // A sub-menu "More" holding "Deeper", behind the launcher's three items.
  auto* more = NewComponent<TMenuItem>(*root);
  more->SetName("More");
  more->SetCaption("More");
  auto* deeper = NewComponent<TMenuItem>(*root);
  deeper->SetName("Deeper");
  deeper->SetCaption("Deeper");
  deeper->OnClick = TNotifyEvent([this](TObject* s) { root->Record("DeeperClick", s); });
  menu->Items()->Add(more);
  more->Add(deeper);
  root->N2->OnClick = TNotifyEvent([this](TObject* s) { root->Record("LineClick", s); });
  more->OnClick = TNotifyEvent([this](TObject* s) { root->Record("MoreClick", s); });

  const struct {
    const char* name;
    std::function<void()> user;  // what the user does in the open menu
    std::function<void()> before;
    std::vector<std::string> clicks;
  } cases[] = {
      {"choose Option...", [&] { menus().Choose("Option..."); }, [] {}, {"Button1Click(Button1)"}},
      {"choose an item of a sub-menu", [&] { menus().Choose("Deeper"); }, [] {}, {"DeeperClick(Deeper)"}},
      {"click the separator line", [&] { menus().Choose("-"); }, [] {}, {}},
      {"click the item that opens the sub-menu", [&] { menus().Choose("More"); }, [] {}, {}},
      {"click a disabled item", [&] { menus().Choose("Close"); }, [&] { root->Close1->SetEnabled(false); }, {}},
      {"dismiss", [&] { menus().Dismiss(); }, [] {}, {}},
  };
  for (const auto& c : cases) {
    root->clicks.clear();
    root->Close1->SetEnabled(true);
    c.before();
    c.user();
    menu->Popup(5, 5);
    Pump();
    EXPECT_EQ(root->clicks, c.clicks) << c.name;
    EXPECT_EQ(menus().Shown().back().Result.has_value(), !c.clicks.empty()) << c.name;
  }
}

// The chosen item may be changed or go between the user's choice and the moment the queue
// serves it: while the menu is still open (a handler of the owner served in the menu's loop),
// or after it closed (the rest of the handler that opened the menu).
TEST_F(PopupMenuTest, AnItemThatIsGoneOrChangedBeforeItActsIsNotTouched) {
  const struct {
    const char* name;
    bool whileOpen;
    std::function<void(PopupMenuTest&)> change;
  } cases[] = {
      {"destroyed while the menu is open", true, [](PopupMenuTest& t) { Free(t.root->Close1); }},
      {"taken out of the menu while it is open", true,
       [](PopupMenuTest& t) { t.menu->Items()->Remove(t.root->Close1); }},
      {"destroyed after the menu closed", false, [](PopupMenuTest& t) { Free(t.root->Close1); }},
      {"disabled after the menu closed", false, [](PopupMenuTest& t) { t.root->Close1->SetEnabled(false); }},
  };
  for (const auto& c : cases) {
    SetUp();
    const HWND ownerWindow = CreateUtility([&](TMessage& m) {
      if (m.Msg == WM_USER) c.change(*this);
    });
    menus().Choose("Close");
    menus().WhileOpen = [&](const SimulatedMenus::ShownMenu&) {
      if (!c.whileOpen) return;
      PostMessage(ownerWindow, WM_USER, 0, 0);
      Pump();  // the real menu's loop serves the queue
    };
    menu->Popup(1, 1);
    EXPECT_TRUE(menus().Shown().back().Result.has_value()) << c.name;
    if (!c.whileOpen) c.change(*this);
    Pump();
    EXPECT_TRUE(root->clicks.empty()) << c.name;
    EXPECT_TRUE(desktop().ErrorReports().empty()) << c.name;
    DestroyWindow(ownerWindow);
    menus().WhileOpen = nullptr;
  }
}

TEST_F(PopupMenuTest, AMenuDestroyedWhileOpenOrBeforeItsItemActsDoesNothingMore) {
  // While open: the menu closes as dismissed and Popup returns without touching it.
  menus().Choose("Close");
  menus().WhileOpen = [&](const SimulatedMenus::ShownMenu&) { Free(menu); };
  menu->Popup(1, 1);
  EXPECT_FALSE(menus().Shown()[0].Result.has_value());
  EXPECT_FALSE(menus().IsOpen());
  Pump();
  EXPECT_TRUE(root->clicks.empty());
  EXPECT_EQ(root->Close1->GetParentMenu(), nullptr);  // the items stay with their owner

  // After the choice: the posted choice goes with the menu's window.
  SetUp();
  menus().WhileOpen = nullptr;
  menus().Choose("Close");
  menu->Popup(1, 1);
  Free(menu);
  EXPECT_EQ(Pump(), 0);
  EXPECT_TRUE(root->clicks.empty());
}

TEST_F(PopupMenuTest, AnItemMayDestroyEverythingFromItsOwnClick) {
  // "Close" ends the window that owns the menu and the item itself, and its handler goes on
  // using what it holds afterwards (under valgrind: no read of the freed item).
  std::vector<std::string> log;
  root->Close1->OnClick = TNotifyEvent([this, &log, note = std::string("closed")](TObject*) {
    root.reset();
    log.push_back(note);
  });
  menus().Choose("Close");
  menu->Popup(1, 1);
  Pump();
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  EXPECT_TRUE(desktop().ErrorReports().empty());
}

TEST_F(PopupMenuTest, OneMenuAtATime) {
  auto* second = NewComponent<TPopupMenu>(*root);
  auto* item = NewComponent<TMenuItem>(*root);
  item->SetCaption("Other");
  second->Items()->Add(item);
  menus().WhileOpen = [&](const SimulatedMenus::ShownMenu&) {
    second->Popup(2, 2);
    menu->Popup(3, 3);
  };
  menu->Popup(1, 1);
  EXPECT_EQ(menus().Shown().size(), 1u);
  EXPECT_FALSE(second->IsOpen());
  // The menu itself is refused before it reaches the service; the other menu by the service.
  EXPECT_EQ(menus().Refused(), 1);
  menus().WhileOpen = nullptr;
  second->Popup(2, 2);
  EXPECT_EQ(menus().Shown().size(), 2u);
}

TEST_F(PopupMenuTest, NothingIsShownWithoutVisibleItemsOrWithoutAMenuService) {
  for (int i = menu->Items()->Count() - 1; i >= 0; --i) menu->Items()->Items(i)->SetVisible(false);
  menu->Popup(1, 1);
  EXPECT_TRUE(menus().Shown().empty());

  root->Button1->SetVisible(true);
  auto service = SetMenuService(nullptr);
  menu->Popup(1, 1);  // no crash, nothing shown
  SetMenuService(std::move(service));
  EXPECT_TRUE(menus().Shown().empty());
  menu->Popup(1, 1);
  EXPECT_EQ(menus().Shown().size(), 1u);
}

TEST_F(PopupMenuTest, PopupComponentIsClearedWhenThatComponentGoes) {
  // Owned elsewhere, so only the free notification can tell the menu.
  auto other = MakeComponent<TComponent>(nullptr);
  menu->SetPopupComponent(other.get());
  EXPECT_EQ(menu->PopupComponent(), other.get());
  other.reset();
  EXPECT_EQ(menu->PopupComponent(), nullptr);

  auto a = MakeComponent<TComponent>(nullptr);
  auto b = MakeComponent<TComponent>(nullptr);
  menu->SetPopupComponent(a.get());
  menu->SetPopupComponent(b.get());
  a.reset();
  EXPECT_EQ(menu->PopupComponent(), b.get());
  menu->SetPopupComponent(nullptr);
  b.reset();
  EXPECT_EQ(menu->PopupComponent(), nullptr);
}

TEST(PopupMenuApplicationTest, EndingTheApplicationClosesAnOpenMenu) {
  testing_support::SimulatedMenusInstalled installed;
  auto desktopOwned = std::make_unique<SimulatedDesktop>();
  SimulatedDesktop* sim = desktopOwned.get();
  TApplication app(std::move(desktopOwned));
  TForm* form = app.CreateForm<TForm>();
  auto* appMenu = NewComponent<TPopupMenu>(*form);
  auto* item = NewComponent<TMenuItem>(*form);
  item->SetCaption("Close");
  int clicked = 0;
  item->OnClick = TNotifyEvent([&](TObject*) { ++clicked; });
  appMenu->Items()->Add(item);

  installed.menus().Choose("Close");  // the user would choose, but the session ends first
  installed.menus().WhileOpen = [&](const SimulatedMenus::ShownMenu&) { sim->TriggerEndSession(); };
  appMenu->Popup(1, 1);
  EXPECT_TRUE(app.Terminated());
  ASSERT_EQ(installed.menus().Shown().size(), 1u);
  EXPECT_FALSE(installed.menus().Shown()[0].Result.has_value());
  app.ProcessMessages();
  EXPECT_EQ(clicked, 0);
}

TEST_F(PopupMenuTest, StoredFormReadsBackToTheSameText) {
  // The launcher's menu, AutoPopup stored only when off, hidden and disabled items, and a
  // sub-menu.
  const std::string stored = R"(object Root: TMenuRoot
  object PopupMenu1: TPopupMenu
    AutoPopup = False
    object Button1: TMenuItem
      Caption = 'Option...'
      OnClick = Button1Click
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object Close1: TMenuItem
      Caption = 'Close'
      Enabled = False
      OnClick = Close1Click
    end
    object More: TMenuItem
      Caption = 'More'
      Visible = False
      object Deeper: TMenuItem
        Caption = 'Deeper'
        OnClick = Close1Click
      end
    end
  end
  object PopupMenu2: TPopupMenu
  end
end
)";
  auto again = MakeComponent<TMenuRoot>(nullptr);
  ReadComponentText(*again, stored);
  TPopupMenu* m = again->PopupMenu1;
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->AutoPopup());
  EXPECT_TRUE(dynamic_cast<TPopupMenu*>(again->FindComponent("PopupMenu2"))->AutoPopup());
  ASSERT_EQ(m->Items()->Count(), 4);
  EXPECT_EQ(m->Items()->Items(0), again->Button1);
  EXPECT_TRUE(m->Items()->Items(1)->IsLine());
  EXPECT_FALSE(again->Close1->Enabled());
  TMenuItem* more = m->Items()->Items(3);
  EXPECT_FALSE(more->Visible());
  ASSERT_EQ(more->Count(), 1);
  EXPECT_EQ(more->Items(0)->Name(), "Deeper");
  EXPECT_EQ(more->Items(0)->GetParentMenu(), m);

  EXPECT_EQ(WriteComponentText(*again), stored);
  // The launcher's form, with every default left out, comes back as it was.
  EXPECT_EQ(WriteComponentText(*root), kLauncherMenu);
}

TEST_F(PopupMenuTest, RefusedChangesToTheItemsKeepTheMenuAsItWas) {
  const auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const Exception& e) {
      return e.what();
    }
    return "no error";
  };
  TMenuItem* items = menu->Items();
  TMenuItem* close = root->Close1;
  auto* sub = NewComponent<TMenuItem>(*root);
  close->Add(sub);
  EXPECT_EQ(message([&] { items->Add(close); }), "Menu inserted twice");
  EXPECT_EQ(message([&] { sub->Add(sub); }), "A menu item cannot hold itself");
  EXPECT_EQ(message([&] { items->Remove(sub); }), "Sub-menu is not in menu");
  EXPECT_EQ(message([&] { items->Items(3); }), "List index out of bounds (3)");
  EXPECT_EQ(message([&] { items->Items(-1); }), "List index out of bounds (-1)");
  // An item holding the item that holds it would make the menu endless.
  auto* outer = NewComponent<TMenuItem>(*root);
  auto* inner = NewComponent<TMenuItem>(*root);
  outer->Add(inner);
  EXPECT_EQ(message([&] { inner->Add(outer); }), "A menu item cannot hold itself");
  EXPECT_EQ(outer->Parent(), nullptr);
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->IndexOf(close), 2);

  ASSERT_EQ(close->Count(), 1);

  // In a stored form an item stands in a menu or an item, nowhere else.
  RegisterClass(TNotAMenu::StaticClass());
  const char* misplaced = "object R: TMenuRoot\n object X: TNotAMenu\n object I: TMenuItem\n end\n end\nend\n";
  auto other = MakeComponent<TMenuRoot>(nullptr);
  EXPECT_THROW(ReadComponentText(*other, misplaced), EReadError);
}

}  // namespace
}  // namespace platform
