/*
 * Runs the launcher's form. Settings travel from config.ini through ReadConfig into FButtons, from
 * there onto the controls in ApplyConfig and into bitmaps in LoadPictures, and back in
 * WriteConfig. One index ties a button's record, control, picture, window cycle and mark together.
 * FormCreate fills the records before FormShow builds FIndicators and FRequests on them; code that
 * may run earlier tests both for null. Clicks, wheel turns and menu entries end in activating,
 * starting or closing windows, while an accepted edit or a drop that changes a button applies,
 * redraws and saves the settings at once.
 */
#include "app/unit1.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "app/button_menu.h"
#include "app/button_picture.h"
#include "app/drop_plan.h"
#include "app/entry_marks_picture.h"
#include "app/first_start.h"
#include "app/outside_requests.h"
#include "app/running_indicators.h"
#include "app/unit2.h"
#include "resources/builtin_pictures.h"
#include "imaging/bitmaps32_list.h"
#include "imaging/load_from_file.h"
#include "layers/effect_list.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/components/class_info.h"
#include "platform/components/open_picture_dialog.h"
#include "platform/components/menu_item.h"
#include "platform/components/popup_menu.h"
#include "platform/components/standard_controls.h"
#include "platform/runtime/ini_file.h"
#include "platform/runtime/settings_folder.h"
#include "platform/runtime/settings_preset.h"
#include "platform/runtime/sysutils.h"
#include "platform/components/application.h"
#include "platform/runtime/desktop_entry.h"
#include "platform/windows/dock_requests.h"
#include "platform/windows/dock_window.h"
#include "platform/windows/managed_windows.h"
#include "platform/windows/shell.h"
#include "platform/windows/window_system.h"

namespace app {
namespace {

// The keys of a section, in the order they are read and written, with their defaults.
struct FloatKey {
  const char* Name;
  // A pointer to member lets one table row serve both the reading and the writing of a field.
  float TButtonSettings::*Field;
  double Default;
};
struct IntegerKey {
  const char* Name;
  std::int32_t TButtonSettings::*Field;
  std::int32_t Default;
};
// There is no default column: a missing text reads as empty.
struct TextKey {
  const char* Name;
  platform::ShortString<255> TButtonSettings::*Field;
};

// ReadConfig and WriteConfig both walk these tables, so a new row is enough to keep a field in the
// file. ApplyConfig names its fields by hand and has to be extended separately.
constexpr FloatKey kFloatKeys[] = {
    {"Normal_state", &TButtonSettings::Normal_state, 0.7},
    {"Elevated_state", &TButtonSettings::Elevated_state, 0.8},
    {"Raised_state", &TButtonSettings::Raised_state, 1.0},
};
constexpr IntegerKey kIntegerKeys[] = {
    {"Effect_count_step", &TButtonSettings::Effect_count_step, 20},
    {"Interpolation_Style", &TButtonSettings::Interpolation_Style, 8},  // isInterpolationModeHighQualityBicubic
};
constexpr TextKey kTextKeys[] = {
    {"Picture", &TButtonSettings::Picture},
    {"Command", &TButtonSettings::Command},
    {"Hint", &TButtonSettings::Hint},
};

// Sections count from 0, button0 for the top button, while the command line's --activate counts
// from 1.
std::string SectionName(int index) { return "button" + std::to_string(index); }

// A number that has no 32-bit float (1E39, say) reads as unreadable rather than infinite.
float NarrowOrDefault(double value, double def) {
  // The test is made on the double because converting a value outside float's range is undefined
  // in C++. NaN and infinity fail isfinite and take the default as well.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) value = def;
  return static_cast<float>(value);
}

// The desktop's active window; 0 when none is, or without a window manager's list.
std::uint64_t ActiveWindow() {
  if (const auto windows = platform::ManagedWindows())
    for (const platform::TManagedWindow& w : *windows)
      if (w.Active) return w.Id;
  return 0;
}

// stat follows symbolic links, so a link to a picture counts. A folder does not, nor does a named
// pipe, whose reading could block the dock.
bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const platform::ClassInfo& TForm1::StaticClass() {
  using C = TForm1;
  // Built once, at the first call, and shared from then on. The strings are the names under which
  // components and handlers are found, so a renamed member needs its string considered too.
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TForm1", &platform::TForm::StaticClass())
          .Field("ImageLayerControl2", &C::ImageLayerControl2)
          .Field("ImageLayerControl1", &C::ImageLayerControl1)
          .Field("StretchButtonLayerControl1", &C::StretchButtonLayerControl1)
          .Field("StretchButtonLayerControl2", &C::StretchButtonLayerControl2)
          .Field("StretchButtonLayerControl3", &C::StretchButtonLayerControl3)
          .Field("StretchButtonLayerControl4", &C::StretchButtonLayerControl4)
          .Field("StretchButtonLayerControl5", &C::StretchButtonLayerControl5)
          .Field("StretchButtonLayerControl6", &C::StretchButtonLayerControl6)
          .Field("TextLayerControl1", &C::TextLayerControl1)
          .Field("LayerForm1", &C::LayerForm1)
          .Field("Bitmaps32List1", &C::Bitmaps32List1)
          .Field("PopupMenu1", &C::PopupMenu1)
          .Field("Button1", &C::Button1)
          .Field("N2", &C::N2)
          .Field("Close1", &C::Close1)
          .Field("Bitmaps32List2", &C::Bitmaps32List2)
          .Method("FormCreate", &C::FormCreate)
          .Method("FormDestroy", &C::FormDestroy)
          .Method("FormShow", &C::FormShow)
          .Method("LayerForm1ChangeCurrentControl", &C::LayerForm1ChangeCurrentControl)
          .Method("StretchButtonLayerControl1EffectEnd", &C::StretchButtonLayerControl1EffectEnd)
          .Method("ImageLayerControl1MouseUp", &C::ImageLayerControl1MouseUp)
          .Method("Button1Click", &C::Button1Click)
          .Method("Close1Click", &C::Close1Click)
          .Build();
  return info;
}

TForm1::TForm1(platform::TComponent* AOwner) : platform::TForm(AOwner) {}

// Defined here, where the included headers make the types behind FIndicators and FRequests
// complete for their destruction.
TForm1::~TForm1() = default;

// The names are joined without a slash, so SettingsFolder() has to end in one.
std::string TForm1::ConfigFileName() { return platform::SettingsFolder() + "config.ini"; }

std::string TForm1::PictureFolder() { return platform::SettingsFolder() + "picture/"; }

// Returns a path without looking whether the file exists; LoadPictureFile tests that. The set of
// refused characters is built with its length, 4, because the NUL inside it would otherwise end
// the string after the slash.
std::optional<std::string> TForm1::PicturePath(const std::string& Picture) {
  // The folder is the one place pictures are read from: a name that could lead out of it
  // (absolute, "../x", "sub/../../x") names no picture; config.ini holds no line break.
  if (Picture.empty() || Picture == "." || Picture == ".." ||
      Picture.find_first_of(std::string("/\0\r\n", 4)) != std::string::npos)
    return std::nullopt;
  return PictureFolder() + Picture;
}

void TForm1::FormCreate(platform::TObject*) {
  layers::TStretchButtonLayerControl* const buttons[ButtonCount] = {
      StretchButtonLayerControl1, StretchButtonLayerControl2, StretchButtonLayerControl3,
      StretchButtonLayerControl4, StretchButtonLayerControl5, StretchButtonLayerControl6};
  // ReadConfig fills the other fields and leaves Control alone, so this binding holds for the
  // form's life.
  for (int i = 0; i < ButtonCount; ++i) FButtons[static_cast<size_t>(i)].Control = buttons[i];
  FNeighbour1 = nullptr;
  FNeighbour2 = nullptr;
  // An installed copy keeps its settings in the user's own folder, made on the first start.
  // When that fails the dock runs on its defaults and the settings file reports the failure
  // once, as it is written.
  if (const std::string folder = platform::SettingsFolder(); folder != platform::ExeFolder())
    platform::PrepareSettingsFolder(folder);
  // Asked before the preset is copied, since a config.ini put there by the copy would change the
  // answer.
  const bool firstStart = IsFirstStart(ConfigFileName());
  std::string preset;
  if (firstStart) preset = TakeSettingsPreset();
  // Comes after the copy so that a preset's values are what is read. Without a file the records
  // get the tables' defaults, and FillFirstButtons works on those.
  ReadConfig();
  if (firstStart && preset.empty()) FillFirstButtons();
  // A logout that may yet be cancelled: the settings are kept now, the dock goes on.
  if (platform::Application) platform::Application->OnSaveSession = [this] { WriteConfig(); };
}

void TForm1::FormDestroy(platform::TObject*) {
  // FRequests refers to this form and can call into it, so it goes first, while the rest still
  // stands.
  FRequests.reset();
  // The stored function captures `this`; left in place, a later session save would call into a
  // form that is gone.
  if (platform::Application) platform::Application->OnSaveSession = nullptr;
  // An empty target replaces the two functions that capture `this`. Without a handle there is no
  // window to take them from.
  if (Handle()) platform::SetDropTarget(Handle(), {});
  WriteConfig();
}

// Answers where the preset came from; FormCreate takes an empty answer as "no preset" and fills
// the buttons itself. Problems are printed and do not stop the start.
std::string TForm1::TakeSettingsPreset() {
  platform::PresetCopy copy = platform::CopySettingsPreset(platform::CurrentConfigFolders(), platform::SettingsFolder());
  for (const std::string& problem : copy.Problems) std::cerr << "dock: " << problem << '\n';
  return copy.From;
}

void TForm1::FillFirstButtons() {
  // Null without a window system, or when the desktop offers no application list. The buttons then
  // keep their defaults, and these are still written below.
  platform::DesktopApplications* apps =
      platform::WindowSystem::Exists() ? platform::WindowSystem::Current().desktop().Applications() : nullptr;
  if (apps) {
    FillFromApplications(FButtons, *apps);
    for (const std::string& problem : apps->TakeProblems()) std::cerr << "dock: " << problem << '\n';
  }
  // Written now, so that the editor shows the file and a crash loses nothing. A folder
  // that cannot be written is told here and again at the end; the dock runs on.
  try {
    WriteConfig();
  } catch (const std::exception& e) {
    std::cerr << "dock: " << e.what() << '\n';
  }
}

void TForm1::ReadConfig() {
  const platform::TIniFile ini(ConfigFileName());
  for (int i = 0; i < ButtonCount; ++i) {
    const std::string section = SectionName(i);
    TButtonSettings& b = FButtons[static_cast<size_t>(i)];
    // `b.*k.Field` groups as `b.*(k.Field)`: the row's field, taken from this button's record.
    for (const FloatKey& k : kFloatKeys) b.*k.Field = NarrowOrDefault(ini.ReadFloat(section, k.Name, k.Default), k.Default);
    for (const IntegerKey& k : kIntegerKeys) b.*k.Field = ini.ReadInteger(section, k.Name, k.Default);
    for (const TextKey& k : kTextKeys) b.*k.Field = ini.ReadString(section, k.Name, "");
  }
  FDock = ReadDockSettings(ini);
}

void TForm1::WriteConfig() {
  platform::TIniFile ini(ConfigFileName());
  for (int i = 0; i < ButtonCount; ++i) {
    const std::string section = SectionName(i);
    const TButtonSettings& b = FButtons[static_cast<size_t>(i)];
    // Widening shows the float's real value: 0.7 read from the file goes out as about 0.699999988.
    for (const FloatKey& k : kFloatKeys) ini.WriteFloat(section, k.Name, static_cast<double>(b.*k.Field));
    for (const IntegerKey& k : kIntegerKeys) ini.WriteInteger(section, k.Name, b.*k.Field);
    for (const TextKey& k : kTextKeys) ini.WriteString(section, k.Name, (b.*k.Field).str());
  }
  WriteDockSettings(ini, FDock);
  ini.UpdateFile();
}

// May run more than once: the indicators and the requests are built at the first showing only,
// while settings and pictures are applied again each time.
void TForm1::FormShow(platform::TObject*) {
  LayerForm1->OnScaleChange = platform::TNotifyEvent([this](platform::TObject* s) { LayerForm1ScaleChange(s); });
  // Called by hand because the event was connected just now and the starting scale still has to
  // reach the built-in pictures.
  LayerForm1ScaleChange(LayerForm1);
  ApplyDockRole();
  LayerForm1->SetFormNormalState(layers::fsLeft);
  ImageLayerControl1->Effect()->SetImage(1);  // collapsed: the narrow strip
  // At the first showing FIndicators is still null and is passed over here; its constructor works
  // out the commands itself.
  ApplyConfig();
  LoadPictures();
  platform::SetDropTarget(Handle(), {[this](platform::TPoint p, const platform::DropData& d) { return CanDropAt(p, d); },
                                     [this](platform::TPoint p, const platform::DropData& d) { return DropAt(p, d); }});
  // Built after the scale and the controls are set up, because the constructor reads both to place
  // the marks. It keeps a reference to FButtons, so the array may be assigned to but must not
  // move.
  if (!FIndicators) FIndicators = std::make_unique<TRunningIndicators>(*this, *LayerForm1, FButtons);
  if (!FRequests) {
    // The listener exists before the requests are offered on the next line, so an early one finds
    // it in place.
    FRequests = std::make_unique<TOutsideRequests>(*this);
    platform::OfferDockRequests(platform::SettingsFolder(), FDock.Keys);
  }
  for (const TButtonSettings& b : FButtons)
    b.Control->OnMouseWheel = platform::TMouseWheelEvent(
        [this](platform::TObject* Sender, platform::TShiftState Shift, int Delta, int X, int Y) {
          ButtonMouseWheel(Sender, Shift, Delta, X, Y);
        },
        "ButtonMouseWheel");
}

void TForm1::ApplyDockRole() {
  platform::DockRole role;
  role.Dock = true;
  if (FDock.Reserve_space) {
    // The reserved area is StripWidth wide, not the width of the open panel: the panel opens over
    // other windows instead of pushing them aside.
    const int left = ImageLayerControl1->Left();
    role.Reserve = platform::TRect{left, ImageLayerControl1->Top(), left + StripWidth,
                                   ImageLayerControl1->Top() + ImageLayerControl1->Height()};
  }
  platform::SetWindowDock(Handle(), role);
}

void TForm1::ApplyConfig() {
  for (const TButtonSettings& b : FButtons) {
    layers::TStretchButton* E = b.Control->Effect();
    E->SetStretchNormal(b.Normal_state);
    // Over and Down share Raised_state, so pressing a hovered button does not change its size.
    // Elevated_state is not set here; LayerForm1ChangeCurrentControl applies it while the mouse is
    // on a button.
    E->SetStretchOver(b.Raised_state);
    E->SetStretchDown(b.Raised_state);
    // Both are one byte wide on the button: only the low 8 bits arrive (300 becomes 44).
    E->SetEffectCountStep(static_cast<std::uint8_t>(b.Effect_count_step));
    E->SetInterpolationStyle(static_cast<imaging::TInterpolationStyle>(static_cast<std::uint8_t>(b.Interpolation_Style)));
    b.Control->SetHint(b.Hint.str());
  }
  // Both keep what they worked out from the old commands until told. They come after the loop,
  // when the controls already carry the new settings.
  if (FIndicators) FIndicators->CommandsChanged();
  if (FRequests) FRequests->CommandsChanged();
}

// Rebuilds two parallel lists, the plain pictures and the shown ones with marks drawn on them. A
// button without a picture still gets a slot in both, so that position i stays button i.
void TForm1::LoadPictures() {
  imaging::TBitmap32Collection& images = *Bitmaps32List2->Images();
  images.BeginUpdate();
  images.Clear();
  FPlainPictures.clear();
  // One lookup serves the whole loop instead of being made anew per button.
  const IconLookup icons = IconLookup::OfDesktop();
  for (int i = 0; i < ButtonCount; ++i) {
    auto plain = std::make_unique<imaging::TBitmap32>();
    LoadButtonPicture(*plain, FButtons[static_cast<size_t>(i)], LayerForm1->Scale(), icons);
    // Both slots must exist before EntryMarksChanged(i) runs: its range tests would otherwise
    // return early and leave the button's shown picture empty.
    images.Add();
    FPlainPictures.push_back(std::move(plain));
    EntryMarksChanged(i);
  }
  images.EndUpdate();
}

// Draws from the untouched plain picture onto the shown one, so a changed count or bar replaces
// the old marks instead of piling up on them. An index whose pictures are not loaded yet is passed
// over.
void TForm1::EntryMarksChanged(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FPlainPictures.size() || Index >= Bitmaps32List2->Images()->Count()) return;
  const TButtonSettings& b = FButtons[static_cast<size_t>(Index)];
  // The largest factor the button can reach, at least 1, in device pixels: factors 0.7, 0.8 and
  // 1.5 on a screen of scale 2 give 3.
  const double largest = std::max({1.0f, b.Normal_state, b.Elevated_state, b.Raised_state}) * LayerForm1->Scale();
  const TEntryMarks marks = FRequests ? FRequests->Marks(Index) : TEntryMarks{};
  DrawEntryMarks(*FPlainPictures[static_cast<size_t>(Index)], marks, largest,
                 *Bitmaps32List2->Images()->Items(Index)->Bitmap32());
}

// The launcher entry's `urgent` pulses the mark as a window asking for attention does.
void TForm1::ButtonAttentionChanged(int Index, bool On) {
  if (FIndicators) FIndicators->SetAttentionRequest(Index, On);
}

// Leaves Bitmap as it was handed in when no picture is found or the file cannot be loaded.
void TForm1::LoadButtonPicture(imaging::TBitmap32& Bitmap, const TButtonSettings& B, double Scale,
                               const IconLookup& Icons) {
  const double largest = std::max({1.0f, B.Normal_state, B.Elevated_state, B.Raised_state}) * Scale;
  // An icon is looked up for the device pixels the largest zoom shows.
  const int pixels = static_cast<int>(std::ceil(std::min(PictureSide * largest, 4096.0)));
  if (const std::optional<ButtonPictureFile> file = FindButtonPicture(B, pixels, Icons))
    LoadPictureFile(Bitmap, file->Path, largest, file->Icon);
}

void TForm1::LoadPictureFile(imaging::TBitmap32& Bitmap, const std::string& Path, double LargestZoom, bool Fill) {
  if (!IsRegularFile(Path)) return;
  std::unique_ptr<platform::graphics::Image> image;
  bool vector = false;
  // Loaded at scale 1 first, to learn the picture's own size and whether it is a vector drawing.
  if (!imaging::LoadFromFile(image, Path, 1.0, vector)) return;
  // The longer side stands for the picture, which keeps wide and tall ones within the same square.
  // No image counts as 0.
  const int own = image ? std::max(image->Width(), image->Height()) : 0;
  // An icon (Fill) is brought to PictureSide even when it is smaller; another picture keeps its
  // own size up to that limit.
  const int logical = own > 0 && Fill ? PictureSide : std::min(own, PictureSide);
  // With a 200-unit drawing shown at 50 and a largest zoom of 3, the factor is 50 * 3 / 200 =
  // 0.75, a rendering of 150 pixels. If the second load fails, the first image stays in use.
  if (vector && own > 0) {
    // Rendered once at the size the largest zoom shows, never a smaller rendering scaled up.
    const double render = logical * LargestZoom / own;
    std::unique_ptr<platform::graphics::Image> sharp;
    bool again = false;
    if (render != 1.0 && imaging::LoadFromFile(sharp, Path, render, again) && sharp && sharp->Width() > 0)
      image = std::move(sharp);
  }
  Bitmap.AssignImage(image.get());
  // The density tells how many pixels stand for one logical unit: 150 pixels shown at 50 give 3.
  // Without it the bitmap would count as 150 units large.
  const int pixels = std::max(Bitmap.Width(), Bitmap.Height());
  if (logical > 0 && pixels != logical) Bitmap.SetDensity(static_cast<double>(pixels) / logical);
}

// A repeated notice of the same scale costs nothing. While no button picture is loaded yet, as at
// the call from FormShow before LoadPictures, the button pictures are left to that later step.
void TForm1::LayerForm1ScaleChange(platform::TObject*) {
  const double scale = LayerForm1->Scale();
  if (scale == FPicturesScale) return;
  builtin_pictures::DrawBuiltinPictures(*Bitmaps32List1, scale);
  if (FIndicators) FIndicators->ScaleChanged(scale);
  FPicturesScale = scale;
  // Scalable pictures are rendered for the screen: again for the new one.
  if (Bitmaps32List2->Images()->Count() > 0) LoadPictures();
}

// Opens, rearranges or closes the panel as the mouse moves from control to control. Null means it
// left the dock; the hint bubble and its text count as having left too.
void TForm1::LayerForm1ChangeCurrentControl(platform::TObject*) {
  layers::TCustomLayerControl* const C = LayerForm1->CurrentControl();
  if (FRequests && C) FRequests->PointerCame();
  // The bubble goes at every change; StretchButtonLayerControl1EffectEnd brings it back when the
  // newly hovered button has finished growing.
  ImageLayerControl2->SetVisible(false);
  TextLayerControl1->SetVisible(false);
  if (!C || C == ImageLayerControl2 || C == TextLayerControl1) {
    for (const TButtonSettings& b : FButtons) b.Control->SetVisible(false);
    ImageLayerControl1->Effect()->SetImage(1);
    return;
  }
  // The bar between the buttons: the panel stays open, but no button is lifted.
  if (dynamic_cast<layers::TImageLayerControl*>(C)) {
    for (const TButtonSettings& b : FButtons) b.Control->Effect()->SetStretchNormal(b.Normal_state);
  } else if (auto* hovered = dynamic_cast<layers::TStretchButtonLayerControl*>(C);
             hovered && hovered->GetTag() >= 0 && hovered->GetTag() < ButtonCount) {
    const int t = hovered->GetTag();
    // This changes the factor for the normal state; the hovered button grows to Raised_state
    // through the Over factor set in ApplyConfig.
    hovered->Effect()->SetStretchNormal(FButtons[static_cast<size_t>(t)].Elevated_state);
    // The top button's only neighbour goes into the first slot, the bottom button's into
    // the second; each neighbour takes the factor of its own record.
    const auto neighbour = [this](int k) { return FButtons[static_cast<size_t>(k)].Control; };
    const int last = ButtonCount - 1;
    // With six buttons, t = 0 gives button 1 and none, t = 2 gives 1 and 3, and t = 5 gives none
    // and 4.
    FNeighbour1 = t == 0 ? neighbour(1) : t == last ? nullptr : neighbour(t - 1);
    FNeighbour2 = t == 0 ? nullptr : t == last ? neighbour(last - 1) : neighbour(t + 1);
    for (layers::TStretchButtonLayerControl* n : {FNeighbour1, FNeighbour2})
      if (n) n->Effect()->SetStretchNormal(FButtons[static_cast<size_t>(n->GetTag())].Elevated_state);
    // Connected on the hovered button alone, because the neighbours' zooms end too and must not
    // open a bubble.
    hovered->OnEffectEnd = platform::TNotifyEvent([this](platform::TObject* Sender) { StretchButtonLayerControl1EffectEnd(Sender); },
                                                  "StretchButtonLayerControl1EffectEnd");
    // Undoes the previous hover: other buttons lose their end handler, and those that are not
    // neighbours now sink back to their normal size.
    for (const TButtonSettings& b : FButtons) {
      if (b.Control == hovered) continue;
      b.Control->OnEffectEnd.Clear();
      if (b.Control != FNeighbour1 && b.Control != FNeighbour2) b.Control->Effect()->SetStretchNormal(b.Normal_state);
    }
  }
  for (const TButtonSettings& b : FButtons) b.Control->SetVisible(true);
  ImageLayerControl1->Effect()->SetImage(0);  // expanded: the wide panel
}

void TForm1::StretchButtonLayerControl1EffectEnd(platform::TObject* Sender) {
  auto* S = dynamic_cast<layers::TStretchButtonLayerControl*>(Sender);
  if (!S || S->Hint().empty()) return;
  // Centres the bubble on the button: top 100, height 60 and a bubble of 40 give 110.
  ImageLayerControl2->SetTop(S->Top() + (S->Height() - ImageLayerControl2->Height()) / 2);
  // Centred in the bubble and then lifted by 2: a text 20 high in that bubble lands at 118.
  TextLayerControl1->SetTop(ImageLayerControl2->Top() + (ImageLayerControl2->Height() - TextLayerControl1->Height()) / 2 - 2);
  TextLayerControl1->SetCaption(S->Hint());
  // An end served while the button zooms again (left and hovered anew) is not the end of
  // the zoom the bubble waits for.
  const layers::TEffectList* runs = LayerForm1->EffectList();
  const bool V = S->Visible() && S == LayerForm1->CurrentControl() && !(runs && runs->HasEffect(S));
  // Shown last, once place and caption are set, so the bubble does not appear beside the former
  // button.
  ImageLayerControl2->SetVisible(V);
  TextLayerControl1->SetVisible(V);
}

// Collects small turns into whole steps, since fine wheels send parts of a notch. With a notch of
// 120, three turns of 50 make one step and leave 30 for the next turn.
void TForm1::ButtonMouseWheel(platform::TObject* Sender, platform::TShiftState, int Delta, int, int) {
  auto* S = dynamic_cast<layers::TStretchButtonLayerControl*>(Sender);
  if (!S || S->GetTag() < 0 || S->GetTag() >= ButtonCount) return;
  // A turn back the other way starts afresh.
  if ((FWheelRest > 0) != (Delta > 0)) FWheelRest = 0;
  FWheelRest += Delta;
  // A loop, because one message may carry several notches. A step is taken off towards zero each
  // time, so the rest ends smaller than a notch.
  while (FWheelRest >= platform::WHEEL_DELTA || FWheelRest <= -platform::WHEEL_DELTA) {
    const bool down = FWheelRest < 0;
    FWheelRest += down ? platform::WHEEL_DELTA : -platform::WHEEL_DELTA;
    StepButton(S->GetTag(), down, platform::LastUserActionTime());
  }
}

void TForm1::ImageLayerControl1MouseUp(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                                       int, int) {
  auto* S = dynamic_cast<layers::TStretchButtonLayerControl*>(Sender);
  // -1 stands for a place that is no button, such as the bar. It still gets the menu on a right
  // click, without entries for a button.
  const int index = S && S->GetTag() >= 0 && S->GetTag() < ButtonCount ? S->GetTag() : -1;
  if (Button == platform::mbRight) {
    PrepareMenu(index);
    if (auto* C = dynamic_cast<layers::TCustomLayerControl*>(Sender)) C->ShowPopupMenu();
    return;
  }
  if (index < 0) return;
  const std::uint32_t time = platform::LastUserActionTime();
  // A middle click or Shift starts the command anew even when its application has windows.
  if (Button == platform::mbMiddle || (Shift & platform::ShiftBit(platform::ssShift)) != 0) return LaunchButton(index, time);
  ActivateButton(index, time);
}

void TForm1::ActivateButton(int Index, std::uint32_t Time) {
  if (Index < 0 || Index >= ButtonCount) return;
  // Without indicators no windows are known and the list is empty; the button's cycle still
  // decides what the click does.
  const std::vector<platform::TManagedWindow> windows = FIndicators ? FIndicators->Windows(Index) : std::vector<platform::TManagedWindow>{};
  // The dock never takes the focus: what is active now is what was active before the press.
  const TWindowAction action = FCycles[static_cast<std::size_t>(Index)].Click(windows, ActiveWindow());
  switch (action.What) {
    case TWindowAction::Kind::Nothing: return;
    case TWindowAction::Kind::Start: return LaunchButton(Index, Time);
    case TWindowAction::Kind::Activate: platform::ActivateManagedWindow(action.Window, Time); return;
    case TWindowAction::Kind::Minimize: platform::MinimizeManagedWindow(action.Window); return;
  }
}

void TForm1::StepButton(int Index, bool Forward, std::uint32_t Time) {
  if (Index < 0 || Index >= ButtonCount || !FIndicators) return;
  const std::vector<platform::TManagedWindow> windows = FIndicators->Windows(Index);
  const TWindowAction action = FCycles[static_cast<std::size_t>(Index)].Step(windows, ActiveWindow(), Forward);
  // The wheel does nothing but activate: a Start or Minimize answer is dropped here, so scrolling
  // cannot launch a program.
  if (action.What == TWindowAction::Kind::Activate) platform::ActivateManagedWindow(action.Window, Time);
}

void TForm1::LaunchButton(int Index, std::uint32_t Time) {
  if (Index < 0 || Index >= ButtonCount) return;
  // The start is announced with the time of the action that asked for it.
  platform::NoteUserActionTime(Time);
  const std::string command = FButtons[static_cast<std::size_t>(Index)].Command.str();
  // What cannot be opened fails silently, as the shell decides.
  const int group = command.empty() ? 0 : platform::ShellExecuteStart(command);
  // A group of 0 means nothing was started, and then the mark must not blink for a window that
  // will not come.
  if (group != 0 && FIndicators) FIndicators->Launched(Index, group);
}

// Opens the panel without the mouse. False means the mouse is on the dock already, so the hover
// decides and there is nothing for EndShowPanel to undo.
bool TForm1::ShowPanel() {
  if (LayerForm1->CurrentControl()) return false;
  for (const TButtonSettings& b : FButtons) {
    // Closing the panel only hides the buttons, so factors lifted by the last hover may remain and
    // are reset here.
    b.Control->Effect()->SetStretchNormal(b.Normal_state);
    b.Control->SetVisible(true);
  }
  ImageLayerControl1->Effect()->SetImage(0);
  return true;
}

void TForm1::EndShowPanel() {
  // The mouse has come meanwhile: from here on its leaving closes the panel, through
  // LayerForm1ChangeCurrentControl.
  if (LayerForm1->CurrentControl()) return;
  for (const TButtonSettings& b : FButtons) b.Control->SetVisible(false);
  ImageLayerControl1->Effect()->SetImage(1);
}

void TForm1::StartAction(int Index, const std::vector<std::string>& Args) {
  // The emptiness test protects front() and begin() + 1 below. The first argument is the program,
  // the rest go to it.
  if (Args.empty() || !platform::WindowSystem::Exists()) return;
  const int group =
      platform::WindowSystem::Current().desktop().Spawn(Args.front(), std::vector<std::string>(Args.begin() + 1, Args.end()));
  if (group != 0 && FIndicators) FIndicators->Launched(Index, group);
}

void TForm1::CloseAll(int Index, const std::vector<std::uint64_t>& Listed, std::uint32_t Time) {
  // Those listed that are still there: one closed meanwhile is not asked, one opened
  // meanwhile was not in the menu.
  if (!FIndicators) return;
  // The present windows are compared with the listed ones: listed 1, 2, 3 and present 2, 3, 4 asks
  // 2 and 3 to close.
  for (const platform::TManagedWindow& w : FIndicators->Windows(Index))
    if (std::find(Listed.begin(), Listed.end(), w.Id) != Listed.end()) platform::CloseManagedWindow(w.Id, Time);
}

void TForm1::PrepareMenu(int Index) {
  platform::TMenuItem* items = PopupMenu1->Items();
  // The last menu's entries are released here rather than in their click handlers, which would
  // destroy an item while it is being served. This precedes the range test, so that a menu opened
  // on the bar does not show the last button's entries.
  for (platform::TMenuItem* item : std::exchange(FButtonItems, {})) RemoveComponent(item).reset();
  if (Index < 0 || Index >= ButtonCount) return;
  // Read as the menu opens: a window closed before shows no more.
  const std::vector<platform::TManagedWindow> windows = FIndicators ? FIndicators->Windows(Index) : std::vector<platform::TManagedWindow>{};
  // Stays empty when the command leads to no readable desktop entry; the menu is then built from
  // the windows alone.
  std::vector<platform::DesktopAction> actions;
  if (const auto entryPath = platform::FindDesktopEntry(FButtons[static_cast<std::size_t>(Index)].Command.str()))
    if (const auto entry = platform::ReadDesktopEntry(*entryPath, platform::MessagesLanguage())) actions = entry->ActionGroups;
  // The dock's own entries go below the button's: taken out and put back after them.
  std::vector<platform::TMenuItem*> own;
  // Taking the first item each time keeps the order in `own`. Remove only detaches an item, so the
  // same ones can be added again at the end.
  while (items->Count() > 0) {
    own.push_back(items->Items(0));
    items->Remove(own.back());
  }
  for (const TButtonMenuEntry& e : ButtonMenuEntries(windows, actions)) {
    auto* item = platform::NewComponent<platform::TMenuItem>(*this);
    item->SetCaption(e.Caption);
    std::function<void()> run;
    switch (e.What) {
      case TButtonMenuEntry::Kind::Window:
        // Captures the id, not the entry: the entries live as long as this loop, the click comes
        // later.
        run = [this, Index, id = e.Window] {
          // A window closed while the menu was open is passed over.
          if (!FIndicators) return;
          for (const platform::TManagedWindow& w : FIndicators->Windows(Index))
            if (w.Id == id) platform::ActivateManagedWindow(id, platform::LastUserActionTime());
        };
        break;
      case TButtonMenuEntry::Kind::Action:
        // The arguments are copied into the handler, since `actions` is gone by the time the entry
        // is clicked.
        run = [this, Index, args = actions[e.Action].ExecArgs] { StartAction(Index, args); };
        break;
      case TButtonMenuEntry::Kind::NewWindow:
        run = [this, Index] { LaunchButton(Index, platform::LastUserActionTime()); };
        break;
      case TButtonMenuEntry::Kind::CloseAll: {
        // Freezes the windows known as the menu opens; CloseAll compares them with those present
        // at the click.
        std::vector<std::uint64_t> listed;
        for (const platform::TManagedWindow& w : windows) listed.push_back(w.Id);
        run = [this, Index, listed] { CloseAll(Index, listed, platform::LastUserActionTime()); };
        break;
      }
      case TButtonMenuEntry::Kind::Separator: break;
    }
    // A separator leaves `run` empty and gets no handler; calling an empty std::function would
    // throw.
    if (run) item->OnClick = platform::TNotifyEvent([run](platform::TObject*) { run(); });
    items->Add(item);
    // Remembered so that the next PrepareMenu can release them; the form owns them until then.
    FButtonItems.push_back(item);
  }
  for (platform::TMenuItem* item : own) items->Add(item);
}

// "Option...": the settings editor works on copies; the launcher takes them back on "Ok" only.
void TForm1::Button1Click(platform::TObject*) {
  TForm2* editor = platform::CreateForm<TForm2>(*this);
  int result = platform::mrCancel;
  try {
    // The copies carry the Control pointers along, so the array can be assigned back on "Ok"
    // without binding the controls again.
    editor->FButtons = FButtons;
    editor->FScale = LayerForm1->Scale();
    editor->Bitmaps32List2->Assign(Bitmaps32List2);
    // The editor shows the pictures as they are, without what applications tell on them.
    for (int i = 0; i < editor->Bitmaps32List2->Images()->Count() && static_cast<size_t>(i) < FPlainPictures.size(); ++i)
      editor->Bitmaps32List2->GetBitmap(i)->Assign(FPlainPictures[static_cast<size_t>(i)].get());
    // Comes after the records, the scale and the pictures have been handed over, since the list is
    // made from what the editor holds.
    editor->FillButtonList();
    editor->SelectFirstButton();
    result = editor->ShowModal();
  } catch (...) {
    // A dialog that could not be filled or shown is never seen again: let it go now.
    if (editor->Owner() == this) RemoveComponent(editor).reset();
    // Passed on after the clean-up, so the failure is still reported by whoever called the
    // handler.
    throw;
  }
  // The dialog releases itself once our handler has returned; what it holds is read now.
  if (result != platform::mrOk) return;
  FButtons = editor->FButtons;
  Bitmaps32List2->Assign(editor->Bitmaps32List2);
  // Goes before LoadPictures: it has the marks worked out for the new commands, and LoadPictures
  // then draws those marks on the new pictures.
  ApplyConfig();
  LoadPictures();
  // An edit is kept at once: a crash or a lost session later does not take it away.
  WriteConfig();
}

// The pointer leads into FButtons itself, so DropAt changes the real record through it. Null means
// the point is on no button.
TButtonSettings* TForm1::ButtonAt(platform::TPoint Client) {
  auto* control = dynamic_cast<layers::TStretchButtonLayerControl*>(LayerForm1->ControlAtPoint(Client));
  if (!control) return nullptr;
  for (TButtonSettings& b : FButtons)
    if (b.Control == control) return &b;
  return nullptr;
}

// Makes the same plan as DropAt without carrying it out, so what is accepted while dragging
// matches what the drop does.
bool TForm1::CanDropAt(platform::TPoint Client, const platform::DropData& Data) {
  const TButtonSettings* b = ButtonAt(Client);
  return b && PlanDrop(b->Command.str(), Data, platform::MessagesLanguage()).What != DropPlan::Action::Refuse;
}

bool TForm1::DropAt(platform::TPoint Client, const platform::DropData& Data) {
  TButtonSettings* b = ButtonAt(Client);
  if (!b) return false;
  const DropPlan plan = PlanDrop(b->Command.str(), Data, platform::MessagesLanguage());
  switch (plan.What) {
    case DropPlan::Action::Refuse: return false;
    // The dropped item is handed to a program and the button stays as it is; the answer tells
    // whether the start gave a process group other than 0.
    case DropPlan::Action::OpenWith:
      return platform::WindowSystem::Exists() &&
             platform::WindowSystem::Current().desktop().Spawn(plan.Start.Program, plan.Start.Args);
    case DropPlan::Action::MakeApplication:
    case DropPlan::Action::OpenItem: break;
  }
  b->Command = plan.Command;
  // The old picture belonged to the old command. With the name empty, LoadPictures below looks for
  // a picture that goes with the new record.
  b->Picture = std::string();
  b->Hint = plan.Hint;
  ApplyConfig();
  LoadPictures();
  WriteConfig();
  return true;
}

void TForm1::Close1Click(platform::TObject*) { Close(); }

// The component classes go in before the two forms that are built from them. InitApplication calls
// this ahead of the creation of the launcher window.
void RegisterLauncherClasses() {
  layers::RegisterLayerClasses();
  imaging::RegisterImagingClasses();
  platform::RegisterMenuClasses();
  platform::RegisterDialogClasses();
  platform::RegisterStandardControls();
  platform::RegisterClass(TForm1::StaticClass());
  platform::RegisterClass(TForm2::StaticClass());
}

}  // namespace app
