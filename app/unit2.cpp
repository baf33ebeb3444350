/*
 * Edits copies of the dock's button records and pictures. Picking a list item loads one record
 * from FButtons into the boxes, and each box's change handler writes the typed value back into
 * that record at once. The picture sits apart from its record, in Bitmaps32List2 at the index held
 * by the button control's effect, so showing or loading it needs the record's Control to be set.
 * FButtons, FScale and Bitmaps32List2 have to be filled first, then FillButtonList and
 * SelectFirstButton called in that order. The modal result tells the caller whether the edited
 * copies count.
 */
#include "app/unit2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/button_picture.h"
#include "app/unit1.h"
#include "imaging/bitmap32.h"
#include "imaging/bitmaps32_list.h"
#include "imaging/load_from_file.h"
#include "imaging/stretch.h"
#include "layers/stretch_button.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/components/action.h"
#include "platform/components/action_list.h"
#include "platform/components/bevel.h"
#include "platform/components/button.h"
#include "platform/components/class_info.h"
#include "platform/components/combo_box.h"
#include "platform/components/edit.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/list_box.h"
#include "platform/components/open_picture_dialog.h"
#include "platform/components/panel.h"
#include "platform/components/scroll_box.h"
#include "platform/components/speed_button.h"
#include "platform/runtime/copy_into_folder.h"
#include "platform/graphics/device_bitmap32.h"
#include "platform/runtime/sysutils.h"
#include "platform/runtime/errors.h"

namespace app {
namespace {

// Side of one square in pixels; columns and rows are both divided by it, which keeps the squares
// square.
constexpr int kCheckerSize = 13;

// "0.70": two decimals, at most four significant digits, the locale's separator.
std::string FactorText(float value) { return platform::FloatToStrFixed(value, 4, 2); }

}  // namespace

// Ties the names in the stored form to members and handlers, so each string has to match the
// stored form's spelling. The table is built on the first call and shared afterwards.
const platform::ClassInfo& TForm2::StaticClass() {
  using C = TForm2;
  static const platform::ClassInfo info = platform::ClassBuilder<C>("TForm2", &platform::TForm::StaticClass())
                                              .Field("Panel1", &C::Panel1)
                                              .Field("Label10", &C::Label10)
                                              .Field("ScrollBox1", &C::ScrollBox1)
                                              .Field("Image1", &C::Image1)
                                              .Field("ListBox1", &C::ListBox1)
                                              .Field("SpeedButton3", &C::SpeedButton3)
                                              .Field("lbl6", &C::lbl6)
                                              .Field("lbl7", &C::lbl7)
                                              .Field("lbl3", &C::lbl3)
                                              .Field("edt5", &C::edt5)
                                              .Field("edt6", &C::edt6)
                                              .Field("edt3", &C::edt3)
                                              .Field("lbl4", &C::lbl4)
                                              .Field("lbl5", &C::lbl5)
                                              .Field("edt4", &C::edt4)
                                              .Field("ComboBox1", &C::ComboBox1)
                                              .Field("lbl1", &C::lbl1)
                                              .Field("edt1", &C::edt1)
                                              .Field("lbl2", &C::lbl2)
                                              .Field("edt2", &C::edt2)
                                              .Field("Label1", &C::Label1)
                                              .Field("Bevel1", &C::Bevel1)
                                              .Field("BitBtn1", &C::BitBtn1)
                                              .Field("BitBtn2", &C::BitBtn2)
                                              .Field("ActionList1", &C::ActionList1)
                                              .Field("Action3", &C::Action3)
                                              .Field("OpenPictureDialog1", &C::OpenPictureDialog1)
                                              .Field("Bitmaps32List2", &C::Bitmaps32List2)
                                              .Method("FormCreate", &C::FormCreate)
                                              .Method("FormClose", &C::FormClose)
                                              .Method("ListBox1Click", &C::ListBox1Click)
                                              .Method("ActionList1Update", &C::ActionList1Update)
                                              .Method("Action3Execute", &C::Action3Execute)
                                              .Method("Action5Execute", &C::Action5Execute)
                                              .Method("BitBtn2Click", &C::BitBtn2Click)
                                              .Method("edt5Change", &C::edt5Change)
                                              .Method("edt6Change", &C::edt6Change)
                                              .Method("edt3Change", &C::edt3Change)
                                              .Method("edt4Change", &C::edt4Change)
                                              .Method("edt1Change", &C::edt1Change)
                                              .Method("edt2Change", &C::edt2Change)
                                              .Method("ComboBox1Change", &C::ComboBox1Change)
                                              .Build();
  return info;
}

TForm2::TForm2(platform::TComponent* AOwner) : platform::TForm(AOwner) {}

// Relies on list items standing in FButtons order, as FillButtonList adds them. With no selection
// the index is -1 and the result is null, which callers test before touching a record. The pointer
// leads into FButtons, so writes through it change the form's copy directly.
TButtonSettings* TForm2::Selected() {
  const int i = ListBox1->ItemIndex();
  if (i < 0 || i >= ButtonCount) return nullptr;
  return &FButtons[static_cast<size_t>(i)];
}

void TForm2::FillButtonList() {
  platform::TStrings& items = *ListBox1->Items();
  items.BeginUpdate();
  // Ends the update on every way out of the function, including an exception thrown while items
  // are added.
  struct EndUpdate {
    platform::TStrings& items;
    ~EndUpdate() { items.EndUpdate(); }
  } end{items};
  items.Clear();
  // A record without a control still gets an item, with an empty label; skipping it would shift
  // the later items away from their records.
  for (const TButtonSettings& b : FButtons) items.Add(b.Control ? b.Control->Name() : std::string());
}

// Needs the list filled beforehand. The click handler is called directly, so the boxes and the
// preview are filled without waiting for a user's click.
void TForm2::SelectFirstButton() {
  ListBox1->SetItemIndex(0);
  ListBox1Click(ListBox1);
}

void TForm2::ListBox1Click(platform::TObject*) {
  TButtonSettings* b = Selected();
  if (!b) return;
  // Each box's change handler stores the shown text back into the record.
  edt5->SetText(FactorText(b->Normal_state));
  edt6->SetText(FactorText(b->Elevated_state));
  edt3->SetText(FactorText(b->Raised_state));
  edt4->SetText(platform::IntToStr(b->Effect_count_step));
  // A style outside the combo box's items is shown as no choice: with 5 items, 0 to 4 select an
  // item, while 5 or -1 give -1.
  ComboBox1->SetItemIndex(b->Interpolation_Style >= 0 && b->Interpolation_Style < ComboBox1->Items()->Count()
                              ? b->Interpolation_Style
                              : -1);
  // The text equals the record's command here, so edt1Change returns early and the picture is not
  // loaded again on each selection.
  edt1->SetText(b->Command);
  edt2->SetText(b->Hint);
  ShowPicture();
}

// Gives the preview bitmap and the image control the picture's own pixel size. This has to come
// before DrawPreview, which takes its width and height from that bitmap.
void TForm2::ShowPicture() {
  TButtonSettings* b = Selected();
  if (!b) return;
  const imaging::TBitmap32& picture = *Bitmaps32List2->GetBitmap(b->Control->Effect()->Image());
  const int w = picture.Width();
  const int h = picture.Height();
  Image1->Picture()->Bitmap()->SetSize(w, h);
  Image1->SetBounds(Image1->Left(), Image1->Top(), w, h);
  Label1->SetCaption("Size: " + std::to_string(w) + " x " + std::to_string(h));
  DrawPreview();
}

// Clamps the area to the canvas, prepares two pixel rows and copies one of them into each canvas
// row, so colours are worked out for two rows instead of for the whole area.
void TForm2::DrawChecker(platform::graphics::DeviceBitmap32& Canvas, int Width, int Height) {
  Width = std::min(Width, Canvas.Width());
  Height = std::min(Height, Canvas.Height());
  if (Width <= 0 || Height <= 0) return;
  // Two rows of colour, one starting silver and one white; each pixel row copies one.
  std::vector<std::uint8_t> rows[2];
  for (int parity = 0; parity < 2; ++parity) {
    rows[parity].resize(static_cast<size_t>(Width) * 4);
    for (int x = 0; x < Width; ++x) {
      // In row 0, x = 12 gives 12 / 13 = 0, silver, and x = 13 gives 1, white. Row 1 adds one to
      // the sum and so starts white.
      const std::uint8_t v = ((x / kCheckerSize + parity) % 2 == 0) ? 192 : 255;
      std::uint8_t* p = rows[parity].data() + static_cast<size_t>(x) * 4;
      p[0] = p[1] = p[2] = v;
      // Full alpha is what lets DrawPreview drop the fourth byte later without changing a colour.
      p[3] = 255;
    }
  }
  // Rows 0 to 12 take the first pattern and 13 to 25 the second. Offsets use the canvas's stride,
  // since a row in memory may be longer than the pixels drawn.
  for (int y = 0; y < Height; ++y)
    std::memcpy(Canvas.Data() + static_cast<size_t>(y) * Canvas.Stride(), rows[(y / kCheckerSize) % 2].data(),
                rows[0].size());
}

// Composes the checkerboard and the picture on a 32-bit canvas, then copies the colours into the
// preview's 24-bit bitmap. With no record selected, the bare checkerboard remains.
void TForm2::DrawPreview() {
  platform::TBitmap& target = *Image1->Picture()->Bitmap();
  const int w = target.Width();
  const int h = target.Height();
  platform::graphics::DeviceBitmap32 canvas;
  if (!canvas.SetSize(w, h)) {
    target.SetSize(w, h);  // an empty preview: nothing to draw
    return;
  }
  DrawChecker(canvas, w, h);
  if (const TButtonSettings* b = Selected()) {
    const imaging::TBitmap32& picture = *Bitmaps32List2->GetBitmap(b->Control->Effect()->Image());
    imaging::StretchBitmap(picture, canvas, picture.BoundsRect(), {0, 0, w, h}, 255);
  }
  // The canvas is opaque everywhere: its premultiplied pixels are the colours themselves.
  target.SetPixelFormat(platform::pf24bit);
  // The 24-bit format has to be set before this loop, because the loop writes three bytes per
  // pixel into each scan line.
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = canvas.Data() + static_cast<size_t>(y) * canvas.Stride();
    std::uint8_t* dst = target.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Pixel 2 is read from bytes 8 to 10 and written to bytes 6 to 8; the colour bytes keep
      // their order and the alpha byte is skipped.
      dst[3 * x] = src[4 * x];
      dst[3 * x + 1] = src[4 * x + 1];
      dst[3 * x + 2] = src[4 * x + 2];
    }
  }
}

// Starts from Cancel; among these handlers, Action5Execute is the one that changes the result to
// Ok.
void TForm2::FormCreate(platform::TObject*) { SetModalResult(platform::mrCancel); }

// Closing releases the form instead of hiding it, so the records and pictures must be taken out
// before it is gone.
void TForm2::FormClose(platform::TObject*, platform::TCloseAction& Action) { Action = platform::caFree; }

// Keeps the editing controls and the picture action disabled while no item is selected, when their
// handlers would have no record to write to.
void TForm2::ActionList1Update(platform::TAction*, bool& Handled) {
  const bool selected = ListBox1->ItemIndex() >= 0;
  Action3->SetEnabled(selected);
  // The casts give the edits and the combo box one common base type, which the braced list needs.
  for (platform::TWinControl* c : {static_cast<platform::TWinControl*>(edt1), static_cast<platform::TWinControl*>(edt2),
                                   static_cast<platform::TWinControl*>(edt5), static_cast<platform::TWinControl*>(edt6),
                                   static_cast<platform::TWinControl*>(edt3), static_cast<platform::TWinControl*>(edt4),
                                   static_cast<platform::TWinControl*>(ComboBox1)})
    c->SetEnabled(selected);
  Handled = true;
}

// "/a/b.png" gives "b.png" and a name without a slash is returned whole. A path ending in a slash
// gives an empty name, which Action3Execute turns away through PicturePath.
std::string TForm2::PictureName(const std::string& File) {
  const auto slash = File.find_last_of('/');
  return slash == std::string::npos ? File : File.substr(slash + 1);
}

// Runs every check that can refuse the file before copying it, and copies before changing anything
// in memory. A failed copy therefore throws with the record and its picture still as they were.
void TForm2::Action3Execute(platform::TObject*) {
  if (!OpenPictureDialog1->Execute()) return;
  const std::string file = OpenPictureDialog1->FileName();
  const std::string name = PictureName(file);
  // A name that is no plain file name in the folder would land outside it, or on the folder.
  if (!TForm1::PicturePath(name)) return;
  TButtonSettings* b = Selected();
  if (!b) return;
  // Only a file that decodes is copied (the decoder refuses oversized files before reading
  // them): a wrong choice leaves the button and the folder as they were.
  std::unique_ptr<platform::graphics::Image> image;
  if (!imaging::LoadFromFile(image, file) || !image || image->Width() == 0) return;
  // Another button's picture of the same name stays: the copy takes a free name instead.
  const std::optional<std::string> stored = platform::CopyIntoFolder(file, TForm1::PictureFolder(), name);
  if (!stored) throw platform::Exception("Unable to write to " + TForm1::PictureFolder() + name);
  Bitmaps32List2->GetBitmap(b->Control->Effect()->Image())->AssignImage(image.get());
  // Keeps the name the copy really got, which differs from the chosen one when that was already
  // taken.
  b->Picture = *stored;
  ListBox1Click(ListBox1);
}

void TForm2::Action5Execute(platform::TObject*) { SetModalResult(platform::mrOk); }

void TForm2::BitBtn2Click(platform::TObject*) { SetModalResult(platform::mrCancel); }

// Serves the three factor boxes; the member pointer says which factor of the selected record to
// set. While the text is unfinished, such as an empty box, the record keeps its last good value.
void TForm2::StoreFactor(platform::TObject* Sender, float TButtonSettings::*field) {
  TButtonSettings* b = Selected();
  const auto* box = dynamic_cast<const platform::TEdit*>(Sender);
  if (!b || !box) return;
  // NaN marks unreadable text because a default such as 0 could also have been typed. Reading as
  // double lets 1e39 arrive as a finite number, so the check below can reject it as too large for
  // a float.
  const double value = platform::StrToFloatDef(box->Text(), std::numeric_limits<double>::quiet_NaN());
  // A number beyond what a 32-bit float holds is bad text too: it would be stored as infinite.
  if (std::isnan(value) || std::fabs(value) > std::numeric_limits<float>::max()) return;
  b->*field = static_cast<float>(value);
}

void TForm2::edt5Change(platform::TObject* Sender) { StoreFactor(Sender, &TButtonSettings::Normal_state); }
void TForm2::edt6Change(platform::TObject* Sender) { StoreFactor(Sender, &TButtonSettings::Elevated_state); }
void TForm2::edt3Change(platform::TObject* Sender) { StoreFactor(Sender, &TButtonSettings::Raised_state); }

void TForm2::edt4Change(platform::TObject* Sender) {
  TButtonSettings* b = Selected();
  const auto* box = dynamic_cast<const platform::TEdit*>(Sender);
  if (!b || !box) return;
  // No 32-bit integer reads as two different defaults: then the text was bad.
  const std::int32_t low = platform::StrToIntDef(box->Text(), std::numeric_limits<std::int32_t>::min());
  // "12" reads as 12 both times and is stored; "12x" yields the smallest and then the largest
  // integer, so the record stays unchanged. The largest integer itself, when typed, gives the same
  // value twice and is accepted.
  const std::int32_t high = platform::StrToIntDef(box->Text(), std::numeric_limits<std::int32_t>::max());
  if (low != high) return;
  b->Effect_count_step = low;
}

// Stores the command and, for a button without its own picture, reloads the picture that the
// command leads to. The equality test stops the work when ListBox1Click merely shows the stored
// command.
void TForm2::edt1Change(platform::TObject*) {
  TButtonSettings* b = Selected();
  if (!b || b->Command.str() == edt1->Text()) return;
  b->Command = edt1->Text();
  // Without a picture of its own the button shows what its command names: shown at once.
  if (!b->Picture.str().empty()) return;
  imaging::TBitmap32& picture = *Bitmaps32List2->GetBitmap(b->Control->Effect()->Image());
  // LoadButtonPicture leaves the bitmap alone when it finds nothing to draw, so without this
  // clearing the previous command's picture would stay on show. The density is reset too, so that
  // no earlier value carries over.
  picture.SetSize(0, 0);
  picture.SetDensity(1.0);
  TForm1::LoadButtonPicture(picture, *b, FScale, IconLookup::OfDesktop());
  // Refreshes only the size label and preview; going through ListBox1Click would set the text of
  // edt1 again while the user is typing in it.
  ShowPicture();
}

void TForm2::edt2Change(platform::TObject*) {
  if (TButtonSettings* b = Selected()) b->Hint = edt2->Text();
}

// The item's position is the stored value, so reordering the combo box's items would change what
// existing records mean.
void TForm2::ComboBox1Change(platform::TObject*) {
  if (TButtonSettings* b = Selected()) b->Interpolation_Style = ComboBox1->ItemIndex();
}

}  // namespace app
