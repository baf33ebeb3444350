// The open-picture dialog component on the simulated desktop: what the dialog is shown with,
// what Execute keeps of the user's choice, one dialog at a time, a dialog destroyed while
// open, the application's ending closing an open dialog, and the stored form.
#include "platform/components/open_picture_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/application.h"
#include "platform/components/class_info.h"
#include "platform/components/form_resource.h"
#include "platform/runtime/errors.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace platform {
namespace {

// Runs the open-picture dialog component against a scripted file dialog service and checks both
// sides: the model the service was shown and the properties the component keeps. A test queues the
// user's answer with Choose or Cancel, calls Execute, then reads the recorded dialogs. The
// WhileOpen hook runs while a dialog is open, which is how nested calls, destruction and the
// application's ending are staged. The stored-form tests use no dialog service; they register the
// classes, read a form from text and write it back.
const char kPictureFilter[] =
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Portable network graphics (*.png)|*.png";

// What a dialog holds when nothing sets its options. The stored form leaves Options out when it
// equals this set, so a change here changes which forms carry the line.
constexpr TOpenOptions kDefaultOptions = OpenOptionBit(ofHideReadOnly) | OpenOptionBit(ofEnableSizing);

// A form root with one published field, used to check that reading a form connects a stored child
// to the member of the same name.
class TDialogRoot : public TComponent {
 public:
  static const ClassInfo& StaticClass() {
    // Built once, on first use. Field ties the stored name to the member pointer, so the name
    // string must match the object name used in the form texts below.
    static const ClassInfo info = ClassBuilder<TDialogRoot>("TDialogRoot", &TComponent::StaticClass())
                                      .Field("OpenPictureDialog1", &TDialogRoot::OpenPictureDialog1)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClass() const override { return StaticClass(); }
  explicit TDialogRoot(TComponent* owner) : TComponent(owner) {}

  // Null until a form holding a child of this name has been read.
  TOpenPictureDialog* OpenPictureDialog1 = nullptr;
};

class OpenPictureDialogTest : public testing_support::SimulatedDesktopFixture {
 public:
  void SetUp() override {
    RegisterDialogClasses();
    // Assigning a new root destroys the previous one along with the dialog it owns. A test can
    // therefore call SetUp again to get a fresh component.
    root = MakeComponent<TComponent>(nullptr);
    dialog = NewComponent<TOpenPictureDialog>(*root);
  }
  // Needs at least one dialog to have been shown, since it takes the last element of the record.
  const SimulatedFileDialogs::ShownDialog& LastShown() { return fileDialogs().Shown().back(); }

  ComponentPtr<TComponent> root;
  // Owned by root, so the pointer dangles once root is reset.
  TOpenPictureDialog* dialog = nullptr;
};

TEST_F(OpenPictureDialogTest, TheDialogIsShownWithTheComponentsSettings) {
  dialog->SetFilter(kPictureFilter);
  dialog->SetFilterIndex(3);
  dialog->SetTitle("Choose a picture");
  dialog->SetInitialDir("/home/user/picture");
  dialog->SetFileName("/home/user/picture/zoom.png");
  dialog->SetDefaultExt("png");
  // No answer is queued, so the dialog closes without a choice and Execute returns false. The
  // service has still recorded the model it was given.
  EXPECT_FALSE(dialog->Execute());

  ASSERT_EQ(fileDialogs().Shown().size(), 1u);
  const FileDialogModel& shown = LastShown().Model;
  EXPECT_EQ(shown.Title, "Choose a picture");
  EXPECT_EQ(shown.InitialDir, "/home/user/picture");
  EXPECT_EQ(shown.FileName, "/home/user/picture/zoom.png");
  EXPECT_EQ(shown.DefaultExt, "png");
  // The filter string is cut at the bars into eight pairs of description and patterns, and the
  // patterns of a pair are cut at the semicolons, seven in the first.
  ASSERT_EQ(shown.Filters.size(), 8u);
  EXPECT_EQ(shown.Filters[0].Patterns.size(), 7u);
  // FilterIndex counts from 1 and SelectedFilter from 0, so 3 becomes 2, the *.jpeg pair.
  EXPECT_EQ(shown.SelectedFilter, 2u);
  EXPECT_EQ(shown.Filters[shown.SelectedFilter], (FileFilter{"JPEG Image File (*.jpeg)", {"*.jpeg"}}));
  EXPECT_TRUE(shown.Preview);

  // A FilterIndex beyond the pairs selects the first and is kept as it was.
  dialog->SetFilterIndex(12);
  dialog->Execute();
  EXPECT_EQ(LastShown().Model.SelectedFilter, 0u);
  EXPECT_EQ(dialog->FilterIndex(), 12);
}

TEST_F(OpenPictureDialogTest, OptionsDecideWhatTheUserMayChooseAndWhetherTheDialogResizes) {
  // Each flag of the model follows one option: ofAllowMultiSelect, ofFileMustExist and
  // ofEnableSizing. ofHideReadOnly affects none of the three, so the defaults differ from the
  // empty set only in being resizable.
  const struct {
    const char* name;
    TOpenOptions options;
    bool multi, mustExist, resizable;
  } cases[] = {
      {"defaults", kDefaultOptions, false, false, true},
      {"none", 0, false, false, false},
      {"several files", OpenOptionBit(ofAllowMultiSelect), true, false, false},
      {"existing files, resizable", OpenOptionBit(ofFileMustExist) | OpenOptionBit(ofEnableSizing), false, true, true},
      {"read-only box hidden only", OpenOptionBit(ofHideReadOnly), false, false, false},
  };
  for (const auto& c : cases) {
    // The whole set is replaced, so nothing carries over from the previous case although they
    // share one dialog.
    dialog->SetOptions(c.options);
    dialog->Execute();
    const FileDialogModel& shown = LastShown().Model;
    EXPECT_EQ(shown.AllowMultiSelect, c.multi) << c.name;
    EXPECT_EQ(shown.FileMustExist, c.mustExist) << c.name;
    EXPECT_EQ(shown.Resizable, c.resizable) << c.name;
  }
}

TEST_F(OpenPictureDialogTest, ExecuteKeepsTheChoiceAndACancelChangesNothing) {
  const std::vector<std::string> before{"/before/old.png"};
  const struct {
    const char* name;
    TOpenOptions options;
    // What the user does, queued just before the Execute under test. An empty function queues
    // nothing, which must end like a cancel.
    std::function<void(SimulatedFileDialogs&)> user;
    bool result;
    std::string fileName;
    std::vector<std::string> files;
    // Counted from 1, while Choose takes a filter counted from 0: choosing filter 4, the icons, is
    // kept as 5.
    int filterIndex;
  } cases[] = {
      {"one file", kDefaultOptions, [](SimulatedFileDialogs& d) { d.Choose({"/pictures/a.png"}); }, true,
       "/pictures/a.png", {"/pictures/a.png"}, 2},
      {"several files: the first is FileName", OpenOptionBit(ofAllowMultiSelect),
       [](SimulatedFileDialogs& d) { d.Choose({"/pictures/b.bmp", "/pictures/a.png", "/other/c.ico"}); }, true,
       "/pictures/b.bmp", {"/pictures/b.bmp", "/pictures/a.png", "/other/c.ico"}, 2},
      {"another filter selected", kDefaultOptions, [](SimulatedFileDialogs& d) { d.Choose({"/p/i.ico"}, 4); }, true,
       "/p/i.ico", {"/p/i.ico"}, 5},
      {"cancel", kDefaultOptions, [](SimulatedFileDialogs& d) { d.Cancel(); }, false, "/before/old.png", before, 2},
      {"closed with nothing done", kDefaultOptions, [](SimulatedFileDialogs&) {}, false, "/before/old.png", before,
       2},
  };
  for (const auto& c : cases) {
    // Gives each case a new root and dialog, so properties from the case before can't make it
    // pass.
    SetUp();
    dialog->SetFilter(kPictureFilter);
    dialog->SetFilterIndex(2);
    dialog->SetOptions(c.options);
    // What an earlier choice left.
    fileDialogs().Choose({"/before/old.png"});
    // This uses up the queued choice. In the case where the user does nothing, the next Execute
    // therefore finds no answer waiting.
    ASSERT_TRUE(dialog->Execute());
    // A successful Execute writes the selected filter back, so the index is set again to give each
    // case the same start.
    dialog->SetFilterIndex(2);

    c.user(fileDialogs());
    EXPECT_EQ(dialog->Execute(), c.result) << c.name;
    EXPECT_EQ(dialog->FileName(), c.fileName) << c.name;
    // Files keeps the order in which the user chose, and FileName is its first entry; neither is
    // sorted.
    EXPECT_EQ(dialog->Files(), c.files) << c.name;
    EXPECT_EQ(dialog->FilterIndex(), c.filterIndex) << c.name;
    EXPECT_FALSE(dialog->IsOpen()) << c.name;
  }
}

TEST_F(OpenPictureDialogTest, OneDialogAtATime) {
  auto* other = NewComponent<TOpenPictureDialog>(*root);
  // Each flag starts at the opposite of what is expected, so the test also fails if the hook never
  // runs.
  bool openInside = false;
  bool nestedSelf = true;
  bool nestedOther = true;
  fileDialogs().Choose({"/pictures/a.png"});
  // Runs inside the outer Execute. The nested calls must fail without using up the queued choice,
  // which the outer call still has to return.
  fileDialogs().WhileOpen = [&](const SimulatedFileDialogs::ShownDialog&) {
    openInside = dialog->IsOpen();
    nestedSelf = dialog->Execute();
    nestedOther = other->Execute();
  };
  EXPECT_TRUE(dialog->Execute());
  EXPECT_TRUE(openInside);
  EXPECT_FALSE(nestedSelf);
  EXPECT_FALSE(nestedOther);
  EXPECT_FALSE(other->IsOpen());
  EXPECT_EQ(fileDialogs().Shown().size(), 1u);
  // The dialog itself is refused before it reaches the service; the other one by the service.
  EXPECT_EQ(fileDialogs().Refused(), 1);
  EXPECT_EQ(dialog->FileName(), "/pictures/a.png");

  // Without this the hook would run again inside the next dialog and repeat the nested calls.
  fileDialogs().WhileOpen = nullptr;
  fileDialogs().Choose({"/pictures/b.png"});
  // The earlier refusal leaves no trace: once the first dialog has closed, the other one opens
  // normally.
  EXPECT_TRUE(other->Execute());
  EXPECT_EQ(other->FileName(), "/pictures/b.png");
}

TEST_F(OpenPictureDialogTest, ADialogDestroyedWhileOpenClosesAndExecuteTouchesNothing) {
  // Under valgrind or a sanitizer: no read of the freed component after the dialog closed.
  fileDialogs().Choose({"/pictures/a.png"});
  // Destroys the component while its own Execute is still on the stack. Execute has to notice this
  // and return false without reading a member.
  fileDialogs().WhileOpen = [&](const SimulatedFileDialogs::ShownDialog&) { root.reset(); };
  EXPECT_FALSE(dialog->Execute());
  // From here only the service is asked, because dialog points to a destroyed object.
  EXPECT_FALSE(fileDialogs().IsOpen());
  EXPECT_FALSE(fileDialogs().Shown()[0].Result.has_value());
}

TEST_F(OpenPictureDialogTest, NothingIsShownWithoutAFileDialogService) {
  fileDialogs().Choose({"/pictures/a.png"});
  // Installing a service hands back the previous one, which is kept here so that it can be put
  // back with its queued choice intact.
  auto service = SetFileDialogService(nullptr);
  EXPECT_FALSE(dialog->Execute());
  SetFileDialogService(std::move(service));
  EXPECT_TRUE(fileDialogs().Shown().empty());
  // The choice queued at the start is still there, since the failed Execute never reached a
  // service that could use it up.
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), "/pictures/a.png");
}

TEST(OpenPictureDialogApplicationTest, TheApplicationsEndingClosesAnOpenDialogAndNoneOpensAfterIt) {
  const struct {
    const char* name;
    std::function<void(TApplication&, SimulatedDesktop&)> end;
  } cases[] = {
      {"the session ends", [](TApplication&, SimulatedDesktop& d) { d.TriggerEndSession(); }},
      {"a handler terminates", [](TApplication& a, SimulatedDesktop&) { a.Terminate(); }},
  };
  for (const auto& c : cases) {
    // Installed anew for each case, so the record starts empty and the count of 1 below is exact.
    // It is declared before the application and therefore destroyed after it.
    testing_support::SimulatedFileDialogsInstalled installed;
    auto desktopOwned = std::make_unique<SimulatedDesktop>();
    // Taken before ownership moves into the application, because the hook still has to reach the
    // desktop.
    SimulatedDesktop* sim = desktopOwned.get();
    TApplication app(std::move(desktopOwned));
    TForm* form = app.CreateForm<TForm>();
    auto* appDialog = NewComponent<TOpenPictureDialog>(*form);

    // The user would choose, but the program is told to end first.
    installed.dialogs().Choose({"/pictures/a.png"});
    installed.dialogs().WhileOpen = [&](const SimulatedFileDialogs::ShownDialog&) { c.end(app, *sim); };
    EXPECT_FALSE(appDialog->Execute()) << c.name;
    EXPECT_TRUE(app.Terminated()) << c.name;
    EXPECT_FALSE(installed.dialogs().IsOpen()) << c.name;
    // Stops the test if nothing was shown, since the next check indexes the first entry.
    ASSERT_EQ(installed.dialogs().Shown().size(), 1u) << c.name;
    EXPECT_FALSE(installed.dialogs().Shown()[0].Result.has_value()) << c.name;
    EXPECT_EQ(appDialog->FileName(), "") << c.name;

    // Nobody may be there to answer a dialog opened afterwards.
    installed.dialogs().WhileOpen = nullptr;
    installed.dialogs().Choose({"/pictures/b.png"});
    EXPECT_FALSE(appDialog->Execute()) << c.name;
    // Still 1: the second Execute was refused without showing anything, although a choice was
    // queued.
    EXPECT_EQ(installed.dialogs().Shown().size(), 1u) << c.name;
  }
}

// Reading and writing the text form needs no desktop, so this uses the plain test base.
class OpenPictureDialogStoredTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test of the suite, so registering the same classes repeatedly has to work.
    RegisterDialogClasses();
    RegisterClass(TDialogRoot::StaticClass());
  }
};

TEST_F(OpenPictureDialogStoredTest, StoredFormReadsBackToTheSameText) {
  // This text is also the expected output, so its layout matters to the character: two spaces per
  // level and properties in alphabetical order. The filter is spliced in to keep it equal to the
  // constant.
  const std::string stored = std::string(R"(object Root: TDialogRoot
  object OpenPictureDialog1: TOpenPictureDialog
    DefaultExt = 'png'
    FileName = '/home/user/picture/zoom.png'
    Filter = ')") + kPictureFilter + R"('
    FilterIndex = 3
    InitialDir = '/home/user/picture'
    Options = [ofAllowMultiSelect, ofFileMustExist]
    Title = 'Choose a picture'
  end
  object OpenPictureDialog2: TOpenPictureDialog
  end
end
)";
  auto root = MakeComponent<TDialogRoot>(nullptr);
  ReadComponentText(*root, stored);
  TOpenPictureDialog* d = root->OpenPictureDialog1;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DefaultExt(), "png");
  EXPECT_EQ(d->FileName(), "/home/user/picture/zoom.png");
  EXPECT_EQ(d->Filter(), kPictureFilter);
  EXPECT_EQ(d->FilterIndex(), 3);
  EXPECT_EQ(d->InitialDir(), "/home/user/picture");
  EXPECT_EQ(d->Options(), OpenOptionBit(ofAllowMultiSelect) | OpenOptionBit(ofFileMustExist));
  EXPECT_EQ(d->Title(), "Choose a picture");

  // The root class has no field for the second dialog, so it can only be reached by name.
  auto* plain = dynamic_cast<TOpenPictureDialog*>(root->FindComponent("OpenPictureDialog2"));
  ASSERT_NE(plain, nullptr);
  // Properties missing from the text keep the component's defaults: the first filter, the default
  // options and no filter string.
  EXPECT_EQ(plain->FilterIndex(), 1);
  EXPECT_EQ(plain->Options(), kDefaultOptions);
  EXPECT_EQ(plain->Filter(), "");

  // The second dialog comes back without any property line, because values equal to the defaults
  // are not written.
  EXPECT_EQ(WriteComponentText(*root), stored);

  // A form that stores the default options and an empty option set.
  const std::string options = R"(object Root: TDialogRoot
  object OpenPictureDialog1: TOpenPictureDialog
    Options = []
  end
end
)";
  auto again = MakeComponent<TDialogRoot>(nullptr);
  ReadComponentText(*again, options);
  // An empty set is a real value that differs from the default. It must be read as 0 and written
  // as [], not dropped.
  EXPECT_EQ(again->OpenPictureDialog1->Options(), 0u);
  EXPECT_EQ(WriteComponentText(*again), options);
  // Back at the default set, the Options line disappears from the text.
  again->OpenPictureDialog1->SetOptions(kDefaultOptions);
  EXPECT_EQ(WriteComponentText(*again), "object Root: TDialogRoot\n  object OpenPictureDialog1: TOpenPictureDialog\n  end\nend\n");
}

TEST_F(OpenPictureDialogStoredTest, BadValuesAreRefusedNamingTheProperty) {
  // The cases cover an unknown option name, a set without brackets, and values of the wrong type.
  // 4294967297 is 2^32 + 1, which cut to 32 bits would become the valid index 1, so it has to be
  // refused; its message also quotes the number.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Options = [ofAllowMultiSelect, ofNoSuchOption]",
       "Error reading OpenPictureDialog1.Options: Invalid property value: Options"},
      {"Options = ofAllowMultiSelect", "Error reading OpenPictureDialog1.Options: Invalid property value: Options"},
      {"FilterIndex = 'two'", "Error reading OpenPictureDialog1.FilterIndex: Invalid property value: FilterIndex"},
      {"FilterIndex = 4294967297",
       "Error reading OpenPictureDialog1.FilterIndex: Invalid property value: FilterIndex = 4294967297"},
      {"Filter = 3", "Error reading OpenPictureDialog1.Filter: Invalid property value: Filter"},
      {"Title = True", "Error reading OpenPictureDialog1.Title: Invalid property value: Title"},
  };
  for (const auto& c : cases) {
    auto root = MakeComponent<TDialogRoot>(nullptr);
    // The line under test is put into an otherwise valid form, so only that line can cause the
    // error.
    const std::string text = std::string("object Root: TDialogRoot\n  object OpenPictureDialog1: TOpenPictureDialog\n    ") +
                             c.line + "\n  end\nend\n";
    try {
      ReadComponentText(*root, text);
      // Reached only when reading did not throw. The failure is recorded without ending the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << c.line << ": read without an error";
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.line;
    }
  }
}

}  // namespace
}  // namespace platform
