#pragma once
// The image control: shows its picture's bitmap unscaled at its top-left corner; around the
// bitmap the parent shows through. The program draws into Picture()->Bitmap(); the control
// shows the new pixels once our queue has been served (one update however many changes
// came before it).
#include <memory>

#include "platform/components/bitmap.h"
#include "platform/components/win_control.h"

namespace platform {

// Posted to an image's window when its bitmap changed.
inline constexpr UINT CM_PICTURECHANGED = CM_BASE + 1;

class TImage : public TWinControl {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  explicit TImage(TComponent* AOwner);

  TPicture* Picture() const { return FPicture.get(); }
  // The control takes the bitmap's size whenever that changes.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  void WndProc(TMessage& Message) override;

 protected:
  void FillState(ControlState& State) const override;
  bool ShowsBackground() const override { return false; }

 private:
  void PictureChanged();

  std::unique_ptr<TPicture> FPicture;
  bool FAutoSize = false;
  HWND FPendingAt = 0;  // the window a CM_PICTURECHANGED waits for
  // What the desktop was given last; made again when the bitmap has changed since.
  mutable std::shared_ptr<const ControlPicture> FShown;
  mutable bool FShownStale = true;
};

}  // namespace platform
