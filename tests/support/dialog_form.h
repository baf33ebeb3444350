/*
 * Declares a form whose class table ties names to members, and the text that describes the same
 * form. Each object in kDialogText has a pointer field registered under its name, and each handler
 * the text names is a registered method, so the two are changed together. Handlers append to
 * `events` in the order they run, while `noteUpdates`, `closeAction` and `onUpdate` are set by a
 * test beforehand to steer what two of them do.
 */
#pragma once
// A dialog of standard controls for the control and dialog tests, on the simulated desktop
// and on the real one, and its stored form. Its handlers note what they hear in `events`
// ("ListBox1Click 2", "Edit1Change <text>"...), so a test can tell what fired and in which
// order.
#include <functional>
#include <string>
#include <vector>

#include "platform/components/class_info.h"
#include "platform/components/standard_controls.h"

namespace dialog_test {

using namespace platform;

class TDialogForm : public TForm {
 public:
  // The table is a local static: built at the first call, after the TForm table it takes as
  // parent, and the same object on every later call, so the returned reference stays good until
  // the program ends.
  static const ClassInfo& StaticClass() {
    using C = TDialogForm;
    // The compiler checks the member pointers but not the strings beside them, so a name that
    // differs from kDialogText shows up only at run time.
    static const ClassInfo info = ClassBuilder<C>("TDialogForm", &TForm::StaticClass())
                                      .Field("Panel1", &C::Panel1)
                                      .Field("Label10", &C::Label10)
                                      .Field("ScrollBox1", &C::ScrollBox1)
                                      .Field("Image1", &C::Image1)
                                      .Field("ListBox1", &C::ListBox1)
                                      .Field("Edit1", &C::Edit1)
                                      .Field("ComboBox1", &C::ComboBox1)
                                      .Field("Label1", &C::Label1)
                                      .Field("Bevel1", &C::Bevel1)
                                      .Field("SpeedButton3", &C::SpeedButton3)
                                      .Field("BitBtn1", &C::BitBtn1)
                                      .Field("BitBtn2", &C::BitBtn2)
                                      .Field("ActionList1", &C::ActionList1)
                                      .Field("Action3", &C::Action3)
                                      .Method("FormClose", &C::FormClose)
                                      .Method("ListBox1Click", &C::ListBox1Click)
                                      .Method("Edit1Change", &C::Edit1Change)
                                      .Method("ComboBox1Change", &C::ComboBox1Change)
                                      .Method("OkClick", &C::OkClick)
                                      .Method("ActionList1Update", &C::ActionList1Update)
                                      .Method("Action3Execute", &C::Action3Execute)
                                      .Build();
    return info;
  }
  // Virtual, so code that holds the form as a TForm still reaches the fields and handlers
  // registered above.
  const ClassInfo& GetClass() const override { return StaticClass(); }
  using TForm::TForm;

  // These start null. The handlers below use ListBox1, Edit1 and ComboBox1 without a null check,
  // so those three must be set before their events fire.
  TPanel* Panel1 = nullptr;
  TLabel* Label10 = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TImage* Image1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TSpeedButton* SpeedButton3 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TBitBtn* BitBtn2 = nullptr;
  TActionList* ActionList1 = nullptr;
  // Nested under ActionList1 in the text, yet a field of the form itself, as are Label10 inside
  // Panel1 and Image1 inside ScrollBox1.
  TAction* Action3 = nullptr;

  // Nothing in the form empties this, so a test that checks one step alone clears it first.
  std::vector<std::string> events;
  bool noteUpdates = false;  // ActionList1Update runs at every idle: noted only when asked
  // FormClose hands this back at each close, so a test picks the outcome before closing the form.
  TCloseAction closeAction = caHide;
  // What ActionList1Update does, besides noting it; nothing when unset.
  std::function<void()> onUpdate;

  void FormClose(TObject*, TCloseAction& Action) {
    events.push_back("FormClose");
    Action = closeAction;
  }
  // The index is read when the handler runs and counts from zero: choosing 'third' gives
  // "ListBox1Click 2".
  void ListBox1Click(TObject*) { events.push_back("ListBox1Click " + std::to_string(ListBox1->ItemIndex())); }
  void Edit1Change(TObject*) { events.push_back("Edit1Change " + Edit1->Text()); }
  void ComboBox1Change(TObject*) { events.push_back("ComboBox1Change " + std::to_string(ComboBox1->ItemIndex())); }
  // In the text BitBtn1 alone is wired to this. BitBtn2 has no OnClick and carries ModalResult = 2
  // instead, so pressing it adds no click entry to `events`.
  void OkClick(TObject*) {
    events.push_back("OkClick");
    SetModalResult(mrOk);
  }
  // The note comes before onUpdate, so entries added by a test's onUpdate follow it. Handled is
  // set on every call that returns, even when nothing is noted and onUpdate is empty.
  void ActionList1Update(TAction* Action, bool& Handled) {
    if (noteUpdates) events.push_back("ActionList1Update " + Action->Name());
    if (onUpdate) onUpdate();
    Handled = true;
  }
  // Reached through the action: SpeedButton3 has no OnClick in the text, just Action = Action3,
  // whose OnExecute names this method.
  void Action3Execute(TObject*) { events.push_back("Action3Execute"); }
};

// The dialog in the order the writer lists every property, so that writing it back gives
// this text again.
inline const char* kDialogText = R"(object Dialog: TDialogForm
  Left = 0
  Top = 0
  ClientWidth = 400
  ClientHeight = 300
  Caption = 'Viewer'
  Position = poScreenCenter
  OnClose = FormClose
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 49
    Align = alTop
    BevelOuter = bvNone
    Color = clGray
    TabOrder = 0
    object Label10: TLabel
      Left = 16
      Top = 12
      Width = 136
      Height = 18
      Caption = 'Bitmap Collection'
      Font.Color = 16777215
      Font.Height = -16
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
  end
  object ScrollBox1: TScrollBox
    Left = 8
    Top = 56
    Width = 200
    Height = 150
    Anchors = [akLeft, akTop, akRight, akBottom]
    Color = clSilver
    TabOrder = 1
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 100
      Height = 80
    end
  end
  object ListBox1: TListBox
    Left = 216
    Top = 56
    Width = 176
    Height = 150
    Anchors = [akTop, akRight, akBottom]
    ItemHeight = 13
    Items.Strings = (
      'first'
      'second'
      'third')
    TabOrder = 2
    OnClick = ListBox1Click
  end
  object Edit1: TEdit
    Left = 8
    Top = 216
    Width = 200
    Height = 21
    Anchors = [akLeft, akTop, akRight]
    TabOrder = 3
    Text = 'edt1'
    OnChange = Edit1Change
  end
  object ComboBox1: TComboBox
    Left = 216
    Top = 216
    Width = 176
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    Items.Strings = (
      'isNearest'
      'isBilinear'
      'isBicubic')
    ItemIndex = 2
    TabOrder = 4
    OnChange = ComboBox1Change
  end
  object Label1: TLabel
    Left = 8
    Top = 240
    Width = 0
    Height = 13
    Anchors = [akLeft, akBottom]
  end
  object Bevel1: TBevel
    Left = 8
    Top = 258
    Width = 384
    Height = 3
    Anchors = [akLeft, akRight, akBottom]
    Shape = bsTopLine
  end
  object SpeedButton3: TSpeedButton
    Left = 8
    Top = 268
    Width = 80
    Height = 25
    Action = Action3
    Flat = True
    Transparent = False
  end
  object BitBtn1: TBitBtn
    Left = 236
    Top = 268
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'Ok'
    TabOrder = 5
    OnClick = OkClick
  end
  object BitBtn2: TBitBtn
    Left = 317
    Top = 268
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 6
  end
  object ActionList1: TActionList
    OnUpdate = ActionList1Update
    object Action3: TAction
      Caption = 'Load Bitmap...'
      OnExecute = Action3Execute
    end
  end
end
)";

}  // namespace dialog_test
