// Which events the controls fire, for what the user does and for what the program does,
// and the selection rules of list boxes and combo boxes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

using ControlEventsTest = DialogFixture;

TEST_F(ControlEventsTest, UserActionsFireTheirEventsFromTheQueueAndProgramChangesMostlyDoNot) {
  dialog_->Show();
  // The cases capture this pointer by reference, so they act on whichever dialog the loop has made
  // last.
  TDialogForm* d = dialog_;
  SimulatedControls& user = controls();
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> events;  // after the queue is served
  } cases[] = {
      // Edit box: every change of the text, by the user or the program; never the same text.
      {"program sets another text", [&] { d->Edit1->SetText("0.75"); }, {"Edit1Change 0.75"}},
      {"program sets the same text", [&] { d->Edit1->SetText("edt1"); }, {}},
      // Keys that wait in the queue together are served as one change, to the text the box
      // shows when the first is served.
      {"user types two keys at once", [&] { user.Type(d->Edit1->Handle(), "ab"); }, {"Edit1Change edt1ab"}},
      {"user types two keys, each served",
       [&] {
         // Serving the queue between the keys separates them into two changes, each reported with
         // the text as it stood then.
         user.Type(d->Edit1->Handle(), "a");
         Pump();
         user.Type(d->Edit1->Handle(), "b");
       },
       {"Edit1Change edt1a", "Edit1Change edt1ab"}},
      {"user clears the box", [&] { user.ClearText(d->Edit1->Handle()); }, {"Edit1Change "}},
      {"user clears an empty box", [&] { d->Edit1->SetText(""); user.ClearText(d->Edit1->Handle()); }, {"Edit1Change "}},
      {"user types into a disabled box",
       [&] {
         // The simulated user is refused by a disabled box, so no notification is queued at all.
         d->Edit1->SetEnabled(false);
         EXPECT_FALSE(user.Type(d->Edit1->Handle(), "x"));
       },
       {}},
      {"program sets the text the user just typed, before it is served",
       [&] {
         // The key's notification is still waiting when the program sets the same text the box
         // already shows. The change must be reported once, not once for the program and again
         // when the key is served.
         user.Type(d->Edit1->Handle(), "x");
         d->Edit1->SetText("edt1x");
       },
       {"Edit1Change edt1x"}},
      // List box: OnClick for the user's selection only, also of the selected item.
      {"program selects an item", [&] { d->ListBox1->SetItemIndex(1); }, {}},
      {"user selects an item", [&] { user.Select(d->ListBox1->Handle(), 2); }, {"ListBox1Click 2"}},
      {"user selects the selected item",
       [&] {
         // The program's own selection adds no event, so the single click expected comes from the
         // user choosing the item already selected.
         d->ListBox1->SetItemIndex(0);
         user.Select(d->ListBox1->Handle(), 0);
       },
       {"ListBox1Click 0"}},
      {"user selects in a list inside a hidden panel",
       [&] {
         // The list itself is not hidden. Its parent's visibility alone must be enough to keep the
         // user out.
         d->ListBox1->SetParent(d->Panel1);
         d->Panel1->SetVisible(false);
         EXPECT_FALSE(user.Select(d->ListBox1->Handle(), 1));
       },
       {}},
      // Combo box: OnChange for the user's choice only.
      {"program chooses an item", [&] { d->ComboBox1->SetItemIndex(0); }, {}},
      {"user chooses an item", [&] { user.Select(d->ComboBox1->Handle(), 1); }, {"ComboBox1Change 1"}},
      {"user chooses the chosen item", [&] { user.Select(d->ComboBox1->Handle(), 2); }, {"ComboBox1Change 2"}},
      // Buttons.
      {"user clicks a button", [&] { user.Click(d->BitBtn1->Handle()); }, {"OkClick"}},
      {"user clicks a disabled button",
       [&] {
         d->BitBtn1->SetEnabled(false);
         EXPECT_FALSE(user.Click(d->BitBtn1->Handle()));
       },
       {}},
      {"program clicks a button", [&] { d->BitBtn1->Click(); }, {"OkClick"}},
  };
  for (const auto& c : cases) {
    // Each case starts from the dialog as it was read.
    dialog_ = nullptr;
    // Resetting what RemoveComponent hands back destroys the old dialog. The fixture's pointer is
    // cleared first so that it does not dangle meanwhile.
    main_->RemoveComponent(d).reset();
    d = NewComponent<TDialogForm>(*main_);
    ReadComponentText(*d, kDialogText);
    d->Show();
    c.act();
    // Taken before the queue is served, to tell events fired directly from those that had to wait.
    const std::vector<std::string> before = d->events;
    Pump();
    EXPECT_EQ(d->events, c.events) << c.what;
    // What the user did is not seen before the queue is served; the program's changes are.
    for (const std::string& e : before)
      EXPECT_TRUE(std::find(c.events.begin(), c.events.end(), e) != c.events.end()) << c.what << ": " << e;
  }
  // Gives the fixture the last dialog made, since the one it started with is gone.
  dialog_ = d;
}

TEST_F(ControlEventsTest, TheUsersEditArrivesThroughTheQueueAndItsErrorsGoToTheReport) {
  dialog_->Show();
  ASSERT_TRUE(controls().Type(dialog_->Edit1->Handle(), "1"));
  // The typed key is already on the desktop side, while the control's Text keeps the old value
  // until the notification is served.
  EXPECT_EQ(dialog_->Edit1->Text(), "edt1");
  EXPECT_EQ(Native(dialog_->Edit1).Shown.Text, "edt11");
  // Replaces the handler that records changes, which is why the final list of events holds no
  // Edit1Change.
  dialog_->Edit1->OnChange = TNotifyEvent([](TObject*) { throw Exception("Bad number"); });
  // Queued behind the edit, so it is served only if the exception does not end the serving of the
  // queue.
  ASSERT_TRUE(controls().Select(dialog_->ListBox1->Handle(), 1));
  Pump();
  // The text was taken over before the handler ran, so the handler's exception does not undo it.
  EXPECT_EQ(dialog_->Edit1->Text(), "edt11");
  // The handler's error went to the standard report, and the next message was served.
  ASSERT_EQ(desktop().ErrorReports().size(), 1u);
  EXPECT_EQ(desktop().ErrorReports()[0].Text, "Bad number");
  EXPECT_EQ(dialog_->events, std::vector<std::string>{"ListBox1Click 1"});
}

TEST_F(ControlEventsTest, ANotificationForAControlThatIsGoneReachesNoOne) {
  dialog_->Show();
  ASSERT_TRUE(controls().Click(dialog_->BitBtn1->Handle()));
  ASSERT_TRUE(controls().Type(dialog_->Edit1->Handle(), "z"));
  // Saved while the box still exists. After it is destroyed the control can no longer be asked for
  // its handle.
  const HWND edit = dialog_->Edit1->Handle();
  // Both controls are destroyed with a notification for each still waiting, so serving the queue
  // must cope with handles that no longer lead to a control.
  dialog_->RemoveComponent(dialog_->BitBtn1).reset();
  dialog_->RemoveComponent(dialog_->Edit1).reset();
  Pump();
  EXPECT_EQ(dialog_->events, std::vector<std::string>{});
  EXPECT_EQ(controls().Find(edit), nullptr);
}

// All cases start with items a to d and c selected at index 2. Deleting before it gives 1, and
// inserting at or before it gives 3, because the selection stays with c. Setting the same four
// strings again keeps 2, but clearing and adding them one by one gives -1 even inside a bracket:
// Clear drops the selection, and refilling does not bring it back.
TEST_F(ControlEventsTest, TheSelectionFollowsItsItemAndIsMinusOneWhenThereIsNone) {
  const struct {
    const char* what;
    std::function<void(TStrings&, std::function<void(int)>)> act;
    int expected;
  } cases[] = {
      {"set to -1", [](TStrings&, auto select) { select(-1); }, -1},
      {"set past the last item", [](TStrings&, auto select) { select(4); }, -1},
      {"set below -1", [](TStrings&, auto select) { select(-5); }, -1},
      {"set to the last item", [](TStrings&, auto select) { select(3); }, 3},
      {"an item before it deleted", [](TStrings& items, auto) { items.Delete(0); }, 1},
      {"an item after it deleted", [](TStrings& items, auto) { items.Delete(3); }, 2},
      {"the selected item deleted", [](TStrings& items, auto) { items.Delete(2); }, -1},
      {"an item inserted before it", [](TStrings& items, auto) { items.Insert(0, "z"); }, 3},
      {"an item inserted at its place", [](TStrings& items, auto) { items.Insert(2, "z"); }, 3},
      {"an item inserted after it", [](TStrings& items, auto) { items.Insert(3, "z"); }, 2},
      {"an item added", [](TStrings& items, auto) { items.Add("z"); }, 2},
      {"the selected item's text replaced", [](TStrings& items, auto) { items.SetString(2, "z"); }, 2},
      {"the items cleared", [](TStrings& items, auto) { items.Clear(); }, -1},
      {"all items set anew", [](TStrings& items, auto) { items.SetStrings({"a", "b", "c", "d"}); }, 2},
      {"all items replaced", [](TStrings& items, auto) { items.SetStrings({"w", "x", "y", "z"}); }, -1},
      {"cleared and refilled in a bracket",
       [](TStrings& items, auto) {
         items.BeginUpdate();
         items.Clear();
         for (const char* s : {"a", "b", "c", "d"}) items.Add(s);
         items.EndUpdate();
       },
       -1},
  };
  dialog_->Show();
  for (const bool combo : {false, true}) {
    for (const auto& c : cases) {
      TStrings& items = combo ? *dialog_->ComboBox1->Items() : *dialog_->ListBox1->Items();
      const auto select = [&](int i) {
        combo ? dialog_->ComboBox1->SetItemIndex(i) : dialog_->ListBox1->SetItemIndex(i);
      };
      const auto index = [&] { return combo ? dialog_->ComboBox1->ItemIndex() : dialog_->ListBox1->ItemIndex(); };
      // One branch is cast to the common base so that both sides of the conditional have a single
      // type.
      const TWinControl* control = combo ? static_cast<TWinControl*>(dialog_->ComboBox1) : dialog_->ListBox1;
      // Undoes what the previous case did to the items. The selection has to be set after them,
      // since new items may drop it.
      items.SetStrings({"a", "b", "c", "d"});
      select(2);
      ASSERT_EQ(index(), 2);
      c.act(items, select);
      EXPECT_EQ(index(), c.expected) << (combo ? "combo box: " : "list box: ") << c.what;
      // The control's own index and the one on the desktop are checked separately, as either could
      // be right while the other lags behind.
      EXPECT_EQ(Native(control).Shown.ItemIndex, c.expected) << (combo ? "combo box: " : "list box: ") << c.what;
      EXPECT_EQ(Native(control).Shown.Items, items.ToVector()) << c.what;
    }
  }
  // Without serving the queue, an event that was merely waiting would go unnoticed and the empty
  // list would prove little.
  Pump();
  EXPECT_EQ(dialog_->events, std::vector<std::string>{}) << "no change by the program fires an event";
}

TEST_F(ControlEventsTest, FillingAListInABracketShowsItOnce) {
  // The count is taken as a starting point because the control may have been applied before the
  // test began.
  const int before = Native(dialog_->ListBox1).Applies;
  TStrings& items = *dialog_->ListBox1->Items();
  items.BeginUpdate();
  items.Clear();
  for (int i = 0; i < 6; ++i) items.Add("StretchButtonLayerControl" + std::to_string(i + 1));
  EXPECT_EQ(Native(dialog_->ListBox1).Applies, before) << "nothing reaches the desktop inside the bracket";
  items.EndUpdate();
  // Clear and six additions make seven changes, yet the end of the bracket applies them as one.
  EXPECT_EQ(Native(dialog_->ListBox1).Applies, before + 1);
  EXPECT_EQ(Native(dialog_->ListBox1).Shown.Items.size(), 6u);
  // A selection made inside a bracket waits for its end too.
  items.BeginUpdate();
  dialog_->ListBox1->SetItemIndex(4);
  EXPECT_EQ(Native(dialog_->ListBox1).Shown.ItemIndex, -1);
  items.EndUpdate();
  EXPECT_EQ(Native(dialog_->ListBox1).Shown.ItemIndex, 4);
}

TEST_F(ControlEventsTest, ALabelTakesTheSizeOfItsTextWhileAutoSizeHolds) {
  // The simulated face: half the pixel height per character (rounded up), lines 2 higher.
  TLabel* label = dialog_->Label1;
  label->SetCaption("Size: 100 x 100");
  EXPECT_EQ(label->BoundsRect(), (TRect{8, 240, 8 + 15 * 6, 253}));
  label->Font()->SetHeight(-16);
  // A height of -16 counts as 16 pixels: 8 a character and 18 a line, so the label grows to 120 x
  // 18 with its top left corner in place.
  EXPECT_EQ(label->BoundsRect(), (TRect{8, 240, 8 + 15 * 8, 258}));
  label->SetAutoSize(false);
  label->SetCaption("x");
  // The width is still 15 * 8 from the old caption, as the new one no longer resizes the label.
  EXPECT_EQ(label->Width(), 120);
  label->SetAutoSize(true);
  // Switching AutoSize on measures at once, without waiting for another caption: one character of
  // 8.
  EXPECT_EQ(label->Width(), 8);
  EXPECT_EQ(Native(label).Shown.Bounds, label->BoundsRect());
  EXPECT_EQ(Native(label).Shown.Background, 0xEFEFEFu) << "not transparent: the form's face";
}

TEST_F(ControlEventsTest, AnImageShowsWhatTheProgramDrewOnceTheQueueIsServed) {
  TImage* image = dialog_->Image1;
  TBitmap& bitmap = *image->Picture()->Bitmap();
  const int before = Native(image).Applies;
  bitmap.SetSize(3, 2);
  bitmap.FillRect({0, 0, 3, 2}, clSilver);
  // Right and bottom are exclusive, so this paints the single pixel (1, 0).
  bitmap.FillRect({1, 0, 2, 1}, clWhite);
  std::uint8_t* row = bitmap.ScanLine(1);
  // With three bytes a pixel, the pixel at x = 2 starts at byte 2 * 3 = 6.
  row[6] = 0x11;  // blue, green, red of the last pixel of the second row
  row[7] = 0x22;
  row[8] = 0x33;
  EXPECT_EQ(Native(image).Applies, before) << "nothing shown while the drawing goes on";
  Pump();
  EXPECT_EQ(Native(image).Applies, before + 1) << "one update for all of it";
  const auto& picture = Native(image).Shown.Picture;
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width, 3);
  ASSERT_EQ(picture->Height, 2);
  // Written as red, green, blue from the high byte down, so the bytes 11 22 33 stored as blue,
  // green, red read 0x332211.
  const std::uint32_t expected[2][3] = {{0xC0C0C0, 0xFFFFFF, 0xC0C0C0}, {0xC0C0C0, 0xC0C0C0, 0x332211}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // The picture on the desktop side has four bytes a pixel, unlike the bitmap's three. The
      // fourth is left out of the comparison.
      const std::uint8_t* p = &picture->Bgra[(static_cast<std::size_t>(y) * 3 + x) * 4];
      const std::uint32_t rgb = p[2] << 16 | p[1] << 8 | p[0];
      EXPECT_EQ(rgb, expected[y][x]) << x << "," << y;
    }
  EXPECT_EQ(image->BoundsRect(), (TRect{0, 0, 100, 80})) << "an explicit size stays";
  // AutoSize: the control takes the bitmap's size, and the scroll box scrolls over a
  // picture larger than itself.
  image->SetAutoSize(true);
  EXPECT_EQ(image->BoundsRect(), (TRect{0, 0, 3, 2}));
  EXPECT_FALSE(dialog_->ScrollBox1->Scrolls());
  bitmap.SetSize(300, 120);
  // The bounds follow the bitmap's new size right away. Only showing the pixels waits for the
  // queue.
  EXPECT_EQ(image->BoundsRect(), (TRect{0, 0, 300, 120}));
  EXPECT_TRUE(dialog_->ScrollBox1->Scrolls());
  EXPECT_EQ(Native(dialog_->ScrollBox1).Shown.ContentWidth, 300);
  EXPECT_EQ(Native(dialog_->ScrollBox1).Shown.ContentHeight, 120);
  // 24-bit pixels survive a trip through 32 bits.
  bitmap.SetPixelFormat(pf32bit);
  // Pixel returns a colour with red in the lowest byte, so red 0x33, green 0x22 and blue 0x11 read
  // 0x112233, the reverse of the order used in the table above.
  EXPECT_EQ(bitmap.Pixel(2, 1), 0x112233);
  // Byte 3 is the first pixel's fourth byte, which 24-bit pixels do not have. Widening fills it
  // with 255.
  EXPECT_EQ(bitmap.ScanLine(0)[3], 255);
  bitmap.SetPixelFormat(pf24bit);
  EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);
}

}  // namespace
}  // namespace dialog_test
