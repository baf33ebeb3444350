// The settings editor "Viewer" driven through its controls as a user would, from the
// launcher's "Option..." to what the launcher keeps after "Ok", "Cancel" or the close box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/unit2.h"
#include "imaging/bitmaps32_list.h"
#include "layers/stretch_button.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/components/action.h"
#include "platform/components/button.h"
#include "platform/components/combo_box.h"
#include "platform/components/edit.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/list_box.h"
#include "platform/components/speed_button.h"
#include "platform/desktop/simulated_controls.h"
#include "platform/desktop/simulated_file_dialogs.h"
#include "platform/desktop/simulated_menus.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::MouseAction;
using platform::MouseButton;
using Act = std::function<void(TForm2&)>;

constexpr platform::TColor kSilver = 0xC0C0C0;
constexpr platform::TColor kWhite = 0xFFFFFF;
constexpr platform::TColor kGreen = 0x00C800;

class SettingsEditorTest : public LauncherFixture {
 protected:
  platform::SimulatedControls& controls() { return desktop_->controls(); }

  // "Option..." from the menu on the panel; while the dialog is open the user does `acts`,
  // one after the other as the dialog waits, and the editor is noted before each. A dialog
  // still open when they are done is closed with its close box.
  void Option(TForm1* f, std::vector<Act> acts) {
    acts.push_back([this](TForm2& d) { desktop_->UserClose(d.Handle()); });
    auto next = std::make_shared<std::size_t>(0);
    desktop_->SetLoopDriver([this, f, acts, next](int) {
      TForm2* editor = Editor(f);
      if (!editor || *next >= acts.size()) return false;
      editor_ = editor;
      acts[(*next)++](*editor);
      return true;
    });
    menus_.menus().Choose("Option...");
    Click(OnPanel(), MouseButton::Right);
    desktop_->SetLoopDriver(nullptr);
  }
  static TForm2* Editor(TForm1* f) {
    for (int i = f->ComponentCount() - 1; i >= 0; --i)
      if (auto* e = dynamic_cast<TForm2*>(f->Components(i))) return e;
    return nullptr;
  }
  // The user's steps, as acts.
  Act Select(int item) {
    return [this, item](TForm2& d) { ASSERT_TRUE(controls().Select(d.ListBox1->Handle(), item)); };
  }
  Act Retype(platform::TEdit* TForm2::*box, std::string text) {
    return [this, box, text](TForm2& d) {
      controls().ClearText((d.*box)->Handle());
      if (!text.empty()) {
        ASSERT_TRUE(controls().Type((d.*box)->Handle(), text));
      }
    };
  }
  Act Style(int item) {
    return [this, item](TForm2& d) { ASSERT_TRUE(controls().Select(d.ComboBox1->Handle(), item)); };
  }
  Act Press(std::function<platform::TWinControl*(TForm2&)> button) {
    return [this, button](TForm2& d) { ASSERT_TRUE(controls().Click(button(d)->Handle())); };
  }
  Act Ok() { return Press([](TForm2& d) { return d.BitBtn1; }); }
  Act Cancel() { return Press([](TForm2& d) { return d.BitBtn2; }); }
  Act LoadBitmap() { return Press([](TForm2& d) { return d.SpeedButton3; }); }
  Act Key(platform::WPARAM key) {
    return [this, key](TForm2& d) { ASSERT_TRUE(controls().PressKey(d.Handle(), key)); };
  }
  // What the boxes show, in the order of the record.
  static std::vector<std::string> Shown(const TForm2& d) {
    return {d.edt5->Text(), d.edt6->Text(), d.edt3->Text(), d.edt4->Text(),
            std::to_string(d.ComboBox1->ItemIndex()), d.edt1->Text(), d.edt2->Text(), d.Label1->Caption()};
  }
  Act Note(std::vector<std::string>& into) {
    return [&into](TForm2& d) { into = Shown(d); };
  }

  testing_support::SimulatedFileDialogsInstalled fileDialogs_;
  TForm2* editor_ = nullptr;
};

TEST_F(SettingsEditorTest, OptionOpensTheViewerOnTheFirstButtonWithItsValues) {
  TForm1* f = StartAndShow();
  std::vector<std::string> shown;
  std::vector<std::string> items;
  std::string caption, combo;
  bool modal = false, launcherEnabled = true, allEnabled = false;
  Option(f, {[&](TForm2& d) {
    items = d.ListBox1->Items()->ToVector();
    caption = d.Caption();
    modal = d.Modal();
    launcherEnabled = platform::IsWindowEnabled(f->Handle());
    combo = d.ComboBox1->Items()->Strings(d.ComboBox1->ItemIndex());
    allEnabled = d.Action3->Enabled() && d.edt1->Enabled() && d.edt5->Enabled() && d.ComboBox1->Enabled();
    shown = Shown(d);
    EXPECT_EQ(d.ListBox1->ItemIndex(), 0);
    EXPECT_EQ(d.Image1->Width(), 0);
    EXPECT_EQ(d.Image1->Picture()->Bitmap()->Width(), 0);
  }});
  EXPECT_EQ(caption, "Viewer");
  EXPECT_TRUE(modal);
  EXPECT_FALSE(launcherEnabled);
  EXPECT_TRUE(allEnabled);
  EXPECT_EQ(items, (std::vector<std::string>{"StretchButtonLayerControl1", "StretchButtonLayerControl2",
                                              "StretchButtonLayerControl3", "StretchButtonLayerControl4",
                                              "StretchButtonLayerControl5", "StretchButtonLayerControl6"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"0.70", "0.80", "1.00", "20", "8", "", "", "Size: 0 x 0"}));
  EXPECT_EQ(combo, "isInterpolationModeHighQualityBicubic");
  EXPECT_TRUE(platform::IsWindowEnabled(f->Handle()));
  // The closed dialog has let itself go.
  EXPECT_EQ(Editor(f), nullptr);
  EXPECT_TRUE(desktop_->ErrorReports().empty());
}

TEST_F(SettingsEditorTest, EditsReachTheLauncherOnlyThroughOk) {
  const struct {
    const char* what;
    bool ok;
  } endings[] = {{"Ok", true},    {"Cancel", false},          {"close box", false},
                 {"Enter", true}, {"Enter in the list", false}, {"Escape", false}};
  for (const auto& e : endings) {
    SCOPED_TRACE(e.what);
    dir_.Write("config.ini", "");
    TForm1* f = StartAndShow();
    const auto before = f->FButtons;
    std::vector<Act> acts = {Select(3),
                             Retype(&TForm2::edt3, "1.5"),
                             Retype(&TForm2::edt5, "0.5"),
                             Retype(&TForm2::edt4, "12"),
                             Style(4),
                             Retype(&TForm2::edt1, "/bin/true"),
                             Retype(&TForm2::edt2, "Tools")};
    if (std::string(e.what) == "Ok") acts.push_back(Ok());
    if (std::string(e.what) == "Cancel") acts.push_back(Cancel());
    // Enter and Escape from the last box typed in; in the list Enter leaves the dialog open
    // (the close box ends it).
    if (std::string(e.what) == "Enter") acts.push_back(Key(platform::VK_RETURN));
    if (std::string(e.what) == "Enter in the list") acts.insert(acts.end(), {Select(3), Key(platform::VK_RETURN)});
    if (std::string(e.what) == "Escape") acts.push_back(Key(platform::VK_ESCAPE));
    Option(f, acts);
    const TButtonSettings& b = f->FButtons[3];
    if (e.ok) {
      EXPECT_FLOAT_EQ(b.Raised_state, 1.5f);
      EXPECT_FLOAT_EQ(b.Normal_state, 0.5f);
      EXPECT_EQ(b.Effect_count_step, 12);
      EXPECT_EQ(b.Interpolation_Style, 4);
      EXPECT_EQ(b.Command.str(), "/bin/true");
      EXPECT_EQ(b.Hint.str(), "Tools");
      // Applied at once: the button zooms to the new factors.
      EXPECT_FLOAT_EQ(b.Control->Effect()->StretchOver(), 1.5f);
      EXPECT_FLOAT_EQ(b.Control->Effect()->StretchNormal(), 0.5f);
    } else {
      EXPECT_FLOAT_EQ(b.Raised_state, before[3].Raised_state);
      EXPECT_EQ(b.Command.str(), "");
      EXPECT_FLOAT_EQ(b.Control->Effect()->StretchOver(), 1.0f);
    }
    // The other records are untouched either way.
    for (int i : {0, 1, 2, 4, 5}) EXPECT_FLOAT_EQ(f->FButtons[static_cast<size_t>(i)].Raised_state, 1.0f) << i;
    End();
    const std::string ini = dir_.Read("config.ini");
    EXPECT_EQ(ini.find("Raised_state=1.5") != std::string::npos, e.ok) << ini;
    EXPECT_TRUE(reports_.empty());
  }
}

TEST_F(SettingsEditorTest, TextThatIsNoNumberLeavesTheRecordAsItWas) {
  const struct {
    const char* text;
    bool taken;
    float value;
  } cases[] = {
      {"abc", false, 1.0f}, {"", false, 1.0f},   {"1e39", false, 1.0f}, {"-", false, 1.0f},
      {"1.2.3", false, 1.0f}, {"0", true, 0.0f}, {"-2", true, -2.0f},   {"1e3", true, 1000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dir_.Write("config.ini", "");
    TForm1* f = StartAndShow();
    std::vector<std::string> back;
    Option(f, {Select(2), Retype(&TForm2::edt3, c.text), Retype(&TForm2::edt4, c.text), Select(1), Select(2),
               Note(back), Ok()});
    EXPECT_FLOAT_EQ(f->FButtons[2].Raised_state, c.value);
    // The step count takes whole numbers only.
    const bool whole = c.taken && std::string(c.text) != "1e3";
    EXPECT_EQ(f->FButtons[2].Effect_count_step, whole ? static_cast<int>(c.value) : 20);
    // Back on the item, the box shows what the record holds.
    EXPECT_EQ(back[2], platform::FloatToStrFixed(c.value, 4, 2));
    app_.reset();
  }
}

TEST_F(SettingsEditorTest, FactorsShowWithTwoDecimalsAndTheLocaleSeparatorAndAreStoredAsShown) {
  // The file is read with the locale's separator too.
  dir_.Write("config.ini", "[button0]\nNormal_state=0,755\nElevated_state=0,7549\nRaised_state=123,456\n"
                           "Interpolation_Style=12\n[button1]\nRaised_state=12345\n[button2]\nRaised_state=0,125\n");
  platform::FormatSettings().DecimalSeparator = ',';
  TForm1* f = StartAndShow();
  std::vector<std::string> first, second, third;
  Option(f, {Note(first), Select(1), Note(second), Select(2), Note(third), Select(0), Retype(&TForm2::edt6, "1,25"),
             Ok()});
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 5),
            (std::vector<std::string>{"0,75", "0,75", "123,50", "20", "-1"}));
  // Beyond four whole digits in scientific form; halves round away from zero.
  EXPECT_EQ(second[2], "1,235E+04");
  EXPECT_EQ(third[2], "0,13");
  // The first item was shown over the design texts: each shown value went back.
  EXPECT_FLOAT_EQ(f->FButtons[0].Normal_state, 0.75f);
  EXPECT_FLOAT_EQ(f->FButtons[0].Raised_state, 123.5f);
  EXPECT_FLOAT_EQ(f->FButtons[0].Elevated_state, 1.25f);
  // A style outside the list is shown as none and kept.
  EXPECT_EQ(f->FButtons[0].Interpolation_Style, 12);
}

TEST_F(SettingsEditorTest, ThePreviewShowsThePictureOverTheCheckerboard) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  WritePicture(dir_.file("picture/round.png"), 100, 100, 20);
  dir_.Write("config.ini", "[button0]\nPicture=round.png\n");
  TForm1* f = StartAndShow();
  std::vector<std::string> shown;
  std::vector<platform::TColor> pixels;
  int imageWidth = 0;
  Option(f, {[&](TForm2& d) {
    shown = Shown(d);
    imageWidth = d.Image1->Width();
    const platform::TBitmap& b = *d.Image1->Picture()->Bitmap();
    // In the transparent corners: squares (0,0) and (1,1) silver, (1,0) and (0,1) white,
    // (7,7) at 91..99 silver, (7,0) white; the middle is the picture's.
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {12, 12}, {13, 0}, {0, 13}, {13, 13}, {99, 99}, {50, 50}, {99, 0}})
      pixels.push_back(b.Pixel(x, y));
  }});
  EXPECT_EQ(shown[7], "Size: 100 x 100");
  EXPECT_EQ(imageWidth, 100);
  EXPECT_EQ(pixels, (std::vector<platform::TColor>{kSilver, kSilver, kWhite, kWhite, kSilver, kSilver, kGreen, kWhite}));
}

TEST_F(SettingsEditorTest, LoadBitmapCopiesIntoThePictureFolderAndShowsTheChosenFile) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  ::mkdir(dir_.file("elsewhere").c_str(), 0755);
  WritePicture(dir_.file("elsewhere/new.png"), 30, 20);
  WritePicture(dir_.file("elsewhere/first.png"), 12, 12);  // named like button 0's picture
  WritePicture(dir_.file("picture/old.png"), 8, 8);
  dir_.Write("elsewhere/broken.png", "not a picture");
  ::mkdir(dir_.file("elsewhere/text").c_str(), 0755);
  dir_.Write("elsewhere/text/first.png", "a text file of that name");
  const struct {
    const char* what;
    std::string file;
    bool ok;
    std::string size;      // the size caption after loading
    std::string picture;   // the launcher's record after the dialog
    int launcherWidth;     // the launcher's picture of button 2 after the dialog
    std::string copy;      // the copy in picture/ made at once, whatever the dialog's end
  } cases[] = {
      {"a picture, then Ok", dir_.file("elsewhere/new.png"), true, "Size: 30 x 20", "new.png", 30, "new.png"},
      {"a picture, then Cancel", dir_.file("elsewhere/new.png"), false, "Size: 30 x 20", "old.png", 8, "new.png"},
      {"a file that does not decode", dir_.file("elsewhere/broken.png"), true, "Size: 8 x 8", "old.png", 8, ""},
      {"the folder's own copy", dir_.file("picture/old.png"), true, "Size: 8 x 8", "old.png", 8, "old.png"},
      {"named like another button's picture, then Ok", dir_.file("elsewhere/first.png"), true, "Size: 12 x 12",
       "first-2.png", 12, "first-2.png"},
      {"named like another button's picture, then Cancel", dir_.file("elsewhere/first.png"), false, "Size: 12 x 12",
       "old.png", 8, "first-2.png"},
      {"a text file named like another button's picture", dir_.file("elsewhere/text/first.png"), false, "Size: 8 x 8",
       "old.png", 8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* made : {"new.png", "broken.png", "first-2.png"}) ::unlink(dir_.file(std::string("picture/") + made).c_str());
    WritePicture(dir_.file("picture/first.png"), 40, 40);
    const std::string firstBytes = dir_.Read("picture/first.png");
    dir_.Write("config.ini", "[button0]\nPicture=first.png\n[button2]\nPicture=old.png\n");
    TForm1* f = StartAndShow();
    fileDialogs_.dialogs().Choose({c.file});
    const std::size_t opened = fileDialogs_.dialogs().Shown().size();
    std::string size;
    Option(f, {Select(2), LoadBitmap(), [&](TForm2& d) { size = d.Label1->Caption(); }, c.ok ? Ok() : Cancel()});
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(f->FButtons[2].Picture.str(), c.picture);
    EXPECT_EQ(f->Bitmaps32List2->GetBitmap(2)->Width(), c.launcherWidth);
    // Button 0's picture is never touched, nor its record.
    EXPECT_EQ(dir_.Read("picture/first.png"), firstBytes);
    EXPECT_EQ(f->FButtons[0].Picture.str(), "first.png");
    EXPECT_EQ(f->Bitmaps32List2->GetBitmap(0)->Width(), 40);
    if (!c.copy.empty()) {
      EXPECT_EQ(dir_.Read("picture/" + c.copy), dir_.Read(c.file.substr(dir_.path().size())));
    }
    EXPECT_FALSE(dir_.Exists("picture/broken.png")) << "a file that does not decode is not copied";
    EXPECT_TRUE(desktop_->ErrorReports().empty());
    ASSERT_EQ(fileDialogs_.dialogs().Shown().size(), opened + 1);
    // All pictures, the seven kinds one by one, and SVG.
    EXPECT_EQ(fileDialogs_.dialogs().Shown().back().Model.Filters.size(), 9u);
    app_.reset();
  }
}

// "Load Bitmap..." copies the chosen file to PicturePath(PictureName(file)): the name part of
// any path either names a file directly in the picture folder or is refused ("." and ".."
// would name the folder itself or the one above it).
TEST(SettingsEditorNames, AChosenFileIsKeptOnlyUnderAPlainNameInThePictureFolder) {
  const struct {
    std::string file;
    std::string name;
    bool kept;
  } cases[] = {
      {"/home/u/new.png", "new.png", true}, {"new.png", "new.png", true},  {"/home/u/...", "...", true},
      {"/home/u/..", "..", false},          {"/home/u/.", ".", false},     {"/home/u/", "", false},
      {"..", "..", false},                  {"/", "", false},
      // config.ini keeps one line a value: a line break would come back as another name.
      {"/home/u/new\n.png", "new\n.png", false}, {"/home/u/new\r.png", "new\r.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(TForm2::PictureName(c.file), c.name);
    const std::optional<std::string> copy = TForm1::PicturePath(c.name);
    ASSERT_EQ(copy.has_value(), c.kept);
    if (copy) {
      EXPECT_EQ(*copy, TForm1::PictureFolder() + c.name);
    }
  }
}

TEST_F(SettingsEditorTest, LoadBitmapWithoutAPictureFolderMakesIt) {
  WritePicture(dir_.file("new.png"), 30, 20);
  TForm1* f = StartAndShow();
  fileDialogs_.dialogs().Choose({dir_.file("new.png")});
  std::string size;
  Option(f, {LoadBitmap(), [&](TForm2& d) { size = d.Label1->Caption(); }, Ok()});
  EXPECT_EQ(size, "Size: 30 x 20");
  EXPECT_EQ(f->FButtons[0].Picture.str(), "new.png");
  EXPECT_EQ(dir_.Read("picture/new.png"), dir_.Read("new.png"));
  EXPECT_EQ(f->Bitmaps32List2->GetBitmap(0)->Width(), 30);
  EXPECT_TRUE(desktop_->ErrorReports().empty());
}

TEST_F(SettingsEditorTest, AnEmptyPictureListStopsTheDialogBeforeItShows) {
  // A refused value stops the showing before the pictures are loaded.
  dir_.Write("config.ini", "[button0]\nNormal_state=0\nHint=kept\n");
  TForm1* f = StartAndShow();
  ASSERT_EQ(f->Bitmaps32List2->Images()->Count(), 0);
  ASSERT_EQ(desktop_->ErrorReports().size(), 1u);
  bool shown = false;
  Option(f, {[&](TForm2&) { shown = true; }});
  EXPECT_FALSE(shown);
  EXPECT_EQ(Editor(f), nullptr);
  ASSERT_EQ(desktop_->ErrorReports().size(), 2u);
  EXPECT_NE(desktop_->ErrorReports()[1].Text.find("List index out of bounds"), std::string::npos)
      << desktop_->ErrorReports()[1].Text;
  EXPECT_EQ(f->FButtons[0].Hint.str(), "kept");
  EXPECT_TRUE(platform::IsWindowEnabled(f->Handle()));
}

TEST_F(SettingsEditorTest, OpenedTwiceAndEndedWhileOpenNothingIsLost) {
  dir_.Write("config.ini", "[button1]\nCommand=/bin/true\nHint=Tools\n; a note\n");
  TForm1* f = StartAndShow();
  Option(f, {Select(1), Retype(&TForm2::edt2, "changed"), Cancel()});
  Option(f, {Select(1), Retype(&TForm2::edt2, "changed"), Cancel()});
  EXPECT_EQ(f->FButtons[1].Hint.str(), "Tools");
  // The session ends while the dialog is open: the dialog ends as cancelled and the settings
  // are written as they stood.
  Option(f, {Retype(&TForm2::edt1, "x"), [this](TForm2&) { desktop_->TriggerEndSession(); }});
  EXPECT_TRUE(app_->Terminated());
  End();
  const std::string ini = dir_.Read("config.ini");
  EXPECT_NE(ini.find("Command=/bin/true\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Hint=Tools\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("; a note"), std::string::npos) << ini;
  EXPECT_TRUE(reports_.empty());
}

// The session manager asks to save before a logout it may still cancel: the settings made
// so far are written and the dock goes on; the session's end later ends it as always.
TEST_F(SettingsEditorTest, ASaveRequestWritesTheSettingsAndTheDockGoesOn) {
  dir_.Write("config.ini", "[button1]\nHint=Tools\n; a note\n");
  TForm1* f = StartAndShow();
  Option(f, {Select(1), Retype(&TForm2::edt2, "Editor"), Ok()});
  desktop_->TriggerSaveSession();
  EXPECT_FALSE(app_->Terminated());
  std::string ini = dir_.Read("config.ini");
  EXPECT_NE(ini.find("Hint=Editor\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("; a note"), std::string::npos) << ini;
  // Still serving: the menu opens the editor again.
  Option(f, {Select(1), Retype(&TForm2::edt2, "Later"), Ok()});
  EXPECT_EQ(f->FButtons[1].Hint.str(), "Later");
  End();
  ini = dir_.Read("config.ini");
  EXPECT_NE(ini.find("Hint=Later\n"), std::string::npos) << ini;
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace app
