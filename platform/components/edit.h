#pragma once
// The edit box: one line of text. OnChange fires whenever the text changes: for the user's
// typing, served from our queue (keystrokes that wait there together make one change, to
// the text the box shows when the first of them is served), and at once when the program
// sets a text that differs from the one the box holds. Setting the same text fires nothing;
// nor does a text read from a stored form.
#include "platform/components/win_control.h"

namespace platform {

class TEdit : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TEdit(TComponent* AOwner);

  TNotifyEvent OnChange;

 protected:
  void TextChanged() override;
  void UserEdit() override;
};

}  // namespace platform
