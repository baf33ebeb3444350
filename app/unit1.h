#pragma once
// The launcher window: the table of six button records, the settings file in the settings
// folder, and what the dock does with the mouse.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/button_settings.h"
#include "app/dock_settings.h"
#include "app/window_cycle.h"
#include "platform/windows/drop_target.h"
#include "platform/components/form.h"
#include "platform/components/graphic_control.h"

namespace imaging {
class TBitmap32;
class TBitmaps32List;
}  // namespace imaging
namespace layers {
class TImageLayerControl;
class TLayerForm;
class TTextLayerControl;
}  // namespace layers
namespace platform {
class TMenuItem;
class TPopupMenu;
}  // namespace platform

namespace app {

struct IconLookup;
class TOutsideRequests;
class TRunningIndicators;

class TForm1 : public platform::TForm {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm1(platform::TComponent* AOwner);
  ~TForm1() override;

  // Components of the stored form, in its order (which is the z-order); owned by the form.
  layers::TImageLayerControl* ImageLayerControl2 = nullptr;  // hint bubble
  layers::TImageLayerControl* ImageLayerControl1 = nullptr;  // the panel
  layers::TStretchButtonLayerControl* StretchButtonLayerControl1 = nullptr;
  layers::TStretchButtonLayerControl* StretchButtonLayerControl2 = nullptr;
  layers::TStretchButtonLayerControl* StretchButtonLayerControl3 = nullptr;
  layers::TStretchButtonLayerControl* StretchButtonLayerControl4 = nullptr;
  layers::TStretchButtonLayerControl* StretchButtonLayerControl5 = nullptr;
  layers::TStretchButtonLayerControl* StretchButtonLayerControl6 = nullptr;
  layers::TTextLayerControl* TextLayerControl1 = nullptr;  // hint text
  layers::TLayerForm* LayerForm1 = nullptr;
  imaging::TBitmaps32List* Bitmaps32List1 = nullptr;  // the built-in pictures
  platform::TPopupMenu* PopupMenu1 = nullptr;
  platform::TMenuItem* Button1 = nullptr;
  platform::TMenuItem* N2 = nullptr;
  platform::TMenuItem* Close1 = nullptr;
  imaging::TBitmaps32List* Bitmaps32List2 = nullptr;  // the six button pictures

  void FormCreate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  void LayerForm1ChangeCurrentControl(platform::TObject* Sender);
  void StretchButtonLayerControl1EffectEnd(platform::TObject* Sender);
  void ImageLayerControl1MouseUp(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                                 int X, int Y);
  // Opens the panel as if the mouse were on it; false when the mouse is (nothing to do).
  bool ShowPanel();
  // The panel opened by ShowPanel closes, unless the mouse has come onto the dock.
  void EndShowPanel();
  // The launcher entry's marks of button Index changed (FRequests->Marks): its picture is
  // drawn again.
  void EntryMarksChanged(int Index);
  // Button Index's application asks for attention (its launcher entry's `urgent`), or no
  // longer.
  void ButtonAttentionChanged(int Index, bool On);
  // The wheel over a button: a notch down is its next window, up the previous.
  void ButtonMouseWheel(platform::TObject* Sender, platform::TShiftState Shift, int Delta, int X, int Y);
  void Button1Click(platform::TObject* Sender);
  void Close1Click(platform::TObject* Sender);
  // The window is on a screen of another scale: the built-in pictures are drawn for it.
  void LayerForm1ScaleChange(platform::TObject* Sender);

  void ReadConfig();
  void WriteConfig();
  // The first start (app/first_start.h): a preset copied as config.ini, whose path is
  // answered (empty: none); or the desktop's applications in the buttons, written at once.
  // What could not be read is told on standard error, one line each; neither fails.
  std::string TakeSettingsPreset();
  void FillFirstButtons();
  // Pushes the records into the buttons; a value a button refuses stops it with the error.
  void ApplyConfig();
  // Rebuilds Bitmaps32List2 with the six pictures (app/button_picture.h: the picture folder,
  // the icon theme, the command's icon).
  void LoadPictures();
  // Loads the picture of one record for a window of `Scale` into `Bitmap`; nothing to draw
  // leaves it as it is.
  static void LoadButtonPicture(imaging::TBitmap32& Bitmap, const TButtonSettings& B, double Scale,
                                const IconLookup& Icons);
  // Loads one picture file into `Bitmap`; a missing or unreadable file leaves it as it is.
  // Its logical size is its own, but a picture larger than PictureSide on its longer side
  // stands for one of PictureSide (its extra pixels keep zooms sharp on screens of a higher
  // scale). A scalable picture (SVG) is rendered at LargestZoom device pixels per logical
  // pixel, the most a button shows it at, and every zoom step resamples that. An icon
  // (`Fill`) stands for PictureSide whatever its own size: it fills the button.
  static void LoadPictureFile(imaging::TBitmap32& Bitmap, const std::string& Path, double LargestZoom = 1.0,
                              bool Fill = false);
  static constexpr int PictureSide = 100;

  // The settings folder (platform/runtime/settings_folder.h) + "config.ini".
  static std::string ConfigFileName();
  // The settings folder + "picture/".
  static std::string PictureFolder();
  // The path of a picture inside the picture folder; none for a name that is not a plain
  // file name there (empty, ".", "..", or holding a path separator or a NUL).
  static std::optional<std::string> PicturePath(const std::string& Picture);

  // Drag and drop onto the buttons (app/drop_plan.h): whether a drop at the client point
  // would be taken, and the drop itself. A drop that changes a record applies it and writes
  // the settings file at once.
  bool CanDropAt(platform::TPoint Client, const platform::DropData& Data);
  bool DropAt(platform::TPoint Client, const platform::DropData& Data);
  // What a left click on button Index does (app/window_cycle.h): bring its application's
  // window forward, go on to the next, minimise it, or start the command when it has no
  // window. Time is the X server time of the user's action, 0 when unknown.
  void ActivateButton(int Index, std::uint32_t Time);
  // Always starts the button's command: a new copy (a middle click, Shift and a left click).
  void LaunchButton(int Index, std::uint32_t Time);
  // A turn of the wheel over button Index: the next (Forward) or previous of its windows.
  void StepButton(int Index, bool Forward, std::uint32_t Time);
  // The right-click menu for button Index: its windows, the entry's actions, "New Window",
  // "Close All", then the dock's own entries. -1: the dock's own entries alone.
  void PrepareMenu(int Index);

  // The record of the button at the client point; none off the buttons.
  TButtonSettings* ButtonAt(platform::TPoint Client);

  std::array<TButtonSettings, ButtonCount> FButtons{};
  TDockSettings FDock;
  // The window is the desktop's dock, keeping free the space up to the strip's right edge
  // when the settings ask for it.
  void ApplyDockRole();
  // The strip's right edge in client pixels: its picture's opaque columns 0..18.
  static constexpr int StripWidth = 19;
  double FPicturesScale = 1.0;  // the scale Bitmaps32List1 is drawn at (the stored form's: 1)
  layers::TStretchButtonLayerControl* FNeighbour1 = nullptr;
  layers::TStretchButtonLayerControl* FNeighbour2 = nullptr;
  // The marks of the buttons whose applications have a window; made when the form shows.
  std::unique_ptr<TRunningIndicators> FIndicators;
  // What other programs ask of the dock, and the marks of their launcher entries; made when
  // the form shows.
  std::unique_ptr<TOutsideRequests> FRequests;
  // The buttons' pictures as loaded, without the marks drawn over them in Bitmaps32List2.
  std::vector<std::unique_ptr<imaging::TBitmap32>> FPlainPictures;
  std::array<TWindowCycle, ButtonCount> FCycles{};

 private:
  void StartAction(int Index, const std::vector<std::string>& Args);
  void CloseAll(int Index, const std::vector<std::uint64_t>& Listed, std::uint32_t Time);
  int FWheelRest = 0;  // a touchpad's turn that has not made a notch yet
  // The menu's entries for the button it was last prepared for (owned by this form).
  std::vector<platform::TMenuItem*> FButtonItems;
};

// The classes the launcher's stored forms name.
void RegisterLauncherClasses();

}  // namespace app
