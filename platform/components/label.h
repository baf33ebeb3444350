#pragma once
// The label: one line of text, sized to it while AutoSize holds.
#include "platform/components/win_control.h"

namespace platform {

class TLabel : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TLabel(TComponent* AOwner);

  // The label takes the size of its text in its font (as the desktop measures it) whenever
  // either changes; the top-left corner stays.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // A transparent label shows no background: what lies below shows through around the text.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  void Loaded() override;

 protected:
  bool ShowsBackground() const override { return !FTransparent; }
  void TextChanged() override { AdjustSize(); }
  void FontChanged() override { AdjustSize(); }

 private:
  void AdjustSize();

  bool FAutoSize = true;
  bool FTransparent = false;
};

}  // namespace platform
