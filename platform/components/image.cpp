/*
 * Shows a bitmap the program draws into. Each change of the picture marks the cached copy stale
 * and posts one CM_PICTURECHANGED; when that message arrives, WndProc calls UpdateNative, and
 * FillState rebuilds the copy if it is stale. FPendingAt and FShownStale carry the state between
 * these steps.
 */
#include "platform/components/image.h"

#include <cstring>

#include "platform/windows/window_system.h"

namespace platform {

const ClassInfo& TImage::StaticClass() {
  static const ClassInfo info = [] {
    ClassBuilder<TImage> b("TImage", &TWinControl::StaticClass());
    b.Creatable().Enumeration("Align", &TImage::Align, &TImage::SetAlign,
                              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, alNone);
    b.Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
    b.Event<TNotifyEvent>("OnClick", &TImage::OnClick);
    return b.Build();
  }();
  return info;
}

TImage::TImage(TComponent* AOwner) : TWinControl(AOwner, ControlKind::Image), FPicture(std::make_unique<TPicture>()) {
  FPicture->OnChange = TNotifyEvent([this](TObject*) { PictureChanged(); });
  SetBounds(0, 0, 105, 105);
  ControlCreated();
}

void TImage::SetAutoSize(bool Value) {
  if (!SetField(FAutoSize, Value)) return;
  // Turning AutoSize off skips this, so the control keeps the size it has.
  if (FAutoSize) SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
}

void TImage::PictureChanged() {
  FShownStale = true;
  if (FAutoSize) SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  // Coalesced: the pixels go to the desktop once, after the drawing that is under way.
  // A post to a window that is gone went with it.
  if (!Handle() || FPendingAt == Handle()) return;
  // FPendingAt is set only when the post succeeds, so after a failed post the next change tries
  // again. A new window has another handle and gets its own message.
  if (PostMessage(Handle(), CM_PICTURECHANGED, 0, 0)) FPendingAt = Handle();
}

void TImage::WndProc(TMessage& Message) {
  if (Message.Msg != CM_PICTURECHANGED) return TWinControl::WndProc(Message);
  // Cleared before the update, so a change made from here on can post again.
  FPendingAt = 0;
  UpdateNative();
}

void TImage::FillState(ControlState& State) const {
  TWinControl::FillState(State);
  if (FShownStale) {
    const TBitmap& bitmap = *FPicture->Bitmap();
    // A new object each time: a state handed out earlier keeps its own pixels.
    auto picture = std::make_shared<ControlPicture>();
    picture->Width = bitmap.Width();
    picture->Height = bitmap.Height();
    picture->Bgra.resize(static_cast<std::size_t>(picture->Width) * picture->Height * 4);
    const int bpp = bitmap.BytesPerPixel();
    for (int y = 0; y < picture->Height; ++y) {
      const std::uint8_t* src = bitmap.ScanLine(y);
      std::uint8_t* dst = picture->Bgra.data() + static_cast<std::size_t>(y) * picture->Width * 4;
      for (int x = 0; x < picture->Width; ++x) {
        // Takes the first three bytes of a pixel and makes it opaque. With 3 bytes per pixel, x =
        // 2 reads bytes 6 to 8 and writes 8 to 10, with 255 at 11.
        std::memcpy(dst + x * 4, src + x * bpp, 3);
        dst[x * 4 + 3] = 255;
      }
    }
    FShown = std::move(picture);
    FShownStale = false;
  }
  State.Picture = FShown;
}

}  // namespace platform
