// The tray icon: add, modify, delete, tip text and the double click that arrives at the
// utility window.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/windows/tray_icon.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using Op = SimulatedDesktop::TrayOp;
using testing_support::MessageLog;

class TrayIconTest : public testing_support::SimulatedDesktopFixture {
 protected:
  // Builds a full record for icon 1 of the window. It points at the fixture's image instead of
  // copying it, and at most 127 characters of the tip go into the 128-byte field.
  NOTIFYICONDATAA Record(HWND wnd, const char* tip) {
    NOTIFYICONDATAA d;
    d.hWnd = wnd;
    d.uID = 1;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = 2029;
    d.hIcon = &icon;
    std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
    return d;
  }
  // Two pixels wide and one high, with four bytes for each pixel, hence eight values.
  TIconImage icon{2, 1, {1, 2, 3, 255, 4, 5, 6, 128}};
};

TEST_F(TrayIconTest, AddModifyDeleteReachTheTray) {
  const HWND util = CreateUtility([](TMessage&) {});
  auto d = Record(util, "Dock");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // Bound once and read again after the modify, so it relies on TrayIcons() giving the live
  // collection and not a copy.
  const auto& icons = desktop().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  const TrayIconState& shown = icons.begin()->second;
  EXPECT_EQ(shown.Tip, "Dock");
  EXPECT_EQ(shown.CallbackMessage, 2029u);
  EXPECT_EQ(shown.IconWidth, 2);
  EXPECT_EQ(shown.IconPixels, icon.Pixels);

  // A modify that names only the tip keeps the icon and the callback.
  NOTIFYICONDATAA tipOnly;
  tipOnly.hWnd = util;
  tipOnly.uID = 1;
  // The flags decide which fields are taken. The icon and callback fields are not filled in here,
  // and taking them anyway would lose what the tray shows.
  tipOnly.uFlags = NIF_TIP;
  std::strcpy(tipOnly.szTip, "New tip");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tipOnly));
  EXPECT_EQ(icons.begin()->second.Tip, "New tip");
  EXPECT_EQ(icons.begin()->second.IconWidth, 2);
  EXPECT_EQ(icons.begin()->second.CallbackMessage, 2029u);

  // This record still holds the old tip, which does not matter: the window and the identifier pick
  // the icon.
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_TRUE(desktop().TrayIcons().empty());
}

// The order sets the state each refusal needs: modify and delete come before the icon exists, the
// second add after it. The final count of one shows that none of the refused calls after the add
// took effect.
TEST_F(TrayIconTest, RefusedCallsChangeNothing) {
  const HWND util = CreateUtility([](TMessage&) {});
  auto d = Record(util, "Dock");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d)) << "modify while not shown";
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d)) << "delete while not shown";
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)) << "added twice";
  EXPECT_FALSE(Shell_NotifyIconA(7, &d)) << "unknown operation";
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
  EXPECT_EQ(desktop().TrayIcons().size(), 1u);
  // An offset from a real handle gives a number that belongs to no window.
  auto gone = Record(util + 1000, "x");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &gone)) << "unknown window";
}

TEST_F(TrayIconTest, NoNotificationAreaRefusesTheIcon) {
  // Set before the add, so the icon never gets in and the modify has nothing to change either.
  desktop().SetTrayAvailable(false);
  const HWND util = CreateUtility([](TMessage&) {});
  auto d = Record(util, "Dock");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d));
  EXPECT_TRUE(desktop().TrayIcons().empty());
}

// The record made at the add determines the message: its callback number 2029 becomes Msg and its
// identifier 1 becomes WParam, while LParam carries the mouse message that took place.
TEST_F(TrayIconTest, DoubleClickArrivesAtTheUtilityWindowAsItsCallbackMessage) {
  MessageLog log;
  const HWND util = CreateUtility(log.Handler());
  auto d = Record(util, "Dock");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_TRUE(desktop().TrayDoubleClick(util, 1));
  Pump();
  ASSERT_EQ(log.Messages.size(), 1u);
  EXPECT_EQ(log.Messages[0].Msg, 2029u);
  EXPECT_EQ(log.Messages[0].WParam, 1u);
  EXPECT_EQ(log.Messages[0].LParam, static_cast<LPARAM>(WM_LBUTTONDBLCLK));
}

TEST_F(TrayIconTest, TipIsTakenUpToItsTerminatorOrItsFullSize) {
  const HWND util = CreateUtility([](TMessage&) {});
  auto d = Record(util, "");
  // Fills all 128 bytes, so a reader that looks only for a terminator would run past the field
  // into whatever follows it.
  std::memset(d.szTip, 'x', sizeof d.szTip);  // no terminator at all
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_EQ(desktop().TrayIcons().begin()->second.Tip, std::string(128, 'x'));
}

// No NIM_DELETE is sent: destroying the window alone must clear the icon, and a later double click
// has to report failure.
TEST_F(TrayIconTest, DestroyedWindowTakesItsIconAlong) {
  const HWND util = CreateUtility([](TMessage&) {});
  auto d = Record(util, "Dock");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  DestroyWindow(util);
  EXPECT_TRUE(desktop().TrayIcons().empty());
  EXPECT_FALSE(desktop().TrayDoubleClick(util, 1));
}

}  // namespace
