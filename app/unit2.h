#pragma once
// The settings editor "Viewer": a modal dialog in which the user picks one of the six dock
// buttons and edits a copy of its record and picture. The launcher fills it, shows it and
// takes the copies back only when it closes with "Ok".
#include <array>
#include <string>

#include "app/button_settings.h"
#include "platform/components/form.h"

namespace imaging {
class TBitmaps32List;
}
namespace platform {
class TAction;
class TActionList;
class TBevel;
class TBitBtn;
class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TListBox;
class TOpenPictureDialog;
class TPanel;
class TScrollBox;
class TSpeedButton;
namespace graphics {
class DeviceBitmap32;
}
}  // namespace platform

namespace app {

class TForm2 : public platform::TForm {
 public:
  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TForm2(platform::TComponent* AOwner);

  // Components of the stored form; owned by the form.
  platform::TPanel* Panel1 = nullptr;
  platform::TLabel* Label10 = nullptr;
  platform::TScrollBox* ScrollBox1 = nullptr;
  platform::TImage* Image1 = nullptr;  // the preview
  platform::TListBox* ListBox1 = nullptr;
  platform::TSpeedButton* SpeedButton3 = nullptr;
  platform::TLabel* lbl6 = nullptr;
  platform::TLabel* lbl7 = nullptr;
  platform::TLabel* lbl3 = nullptr;
  platform::TEdit* edt5 = nullptr;  // Normal_state
  platform::TEdit* edt6 = nullptr;  // Elevated_state
  platform::TEdit* edt3 = nullptr;  // Raised_state
  platform::TLabel* lbl4 = nullptr;
  platform::TLabel* lbl5 = nullptr;
  platform::TEdit* edt4 = nullptr;  // Effect_count_step
  platform::TComboBox* ComboBox1 = nullptr;  // Interpolation_Style
  platform::TLabel* lbl1 = nullptr;
  platform::TEdit* edt1 = nullptr;  // Command
  platform::TLabel* lbl2 = nullptr;
  platform::TEdit* edt2 = nullptr;  // Hint
  platform::TLabel* Label1 = nullptr;  // the picture size
  platform::TBevel* Bevel1 = nullptr;
  platform::TBitBtn* BitBtn1 = nullptr;  // "Ok"
  platform::TBitBtn* BitBtn2 = nullptr;  // "Cancel"
  platform::TActionList* ActionList1 = nullptr;
  platform::TAction* Action3 = nullptr;  // "Load Bitmap..."
  platform::TOpenPictureDialog* OpenPictureDialog1 = nullptr;
  imaging::TBitmaps32List* Bitmaps32List2 = nullptr;  // the copy of the launcher's pictures

  // One list item per record, labelled with the name of the record's button.
  void FillButtonList();
  // Selects item 0 and shows it.
  void SelectFirstButton();
  // The selected record's picture size and preview.
  void ShowPicture();
  // Preview of the selected record's picture over the checkerboard, in Image1's size.
  void DrawPreview();
  // Silver and white 13-pixel squares over Width x Height, the top-left one silver.
  static void DrawChecker(platform::graphics::DeviceBitmap32& Canvas, int Width, int Height);
  // The name a picture chosen with "Load Bitmap..." is kept under in the picture folder: the
  // name part of its path. Its copy goes to TForm1::PicturePath of that name, so a name the
  // folder cannot hold ("." or ".." from a path that ends in one) is refused there.
  static std::string PictureName(const std::string& File);

  void FormCreate(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void ListBox1Click(platform::TObject* Sender);
  void ActionList1Update(platform::TAction* Action, bool& Handled);
  void Action3Execute(platform::TObject* Sender);
  void Action5Execute(platform::TObject* Sender);
  void BitBtn2Click(platform::TObject* Sender);
  void edt5Change(platform::TObject* Sender);
  void edt6Change(platform::TObject* Sender);
  void edt3Change(platform::TObject* Sender);
  void edt4Change(platform::TObject* Sender);
  void edt1Change(platform::TObject* Sender);
  void edt2Change(platform::TObject* Sender);
  void ComboBox1Change(platform::TObject* Sender);

  std::array<TButtonSettings, ButtonCount> FButtons{};
  double FScale = 1.0;  // the launcher window's: pictures loaded here are made for it

 private:
  // The record of the selected item; none when nothing is selected.
  TButtonSettings* Selected();
  // A factor box's text into `field`; text that is no number (or none a 32-bit float holds)
  // leaves it as it was.
  void StoreFactor(platform::TObject* Sender, float TButtonSettings::*field);
};

}  // namespace app
