/*
 * Keeps a picture's pixels, size and change stamp in step while it is resized, copied, loaded or
 * saved. Stored bytes go from ReadData to AssignImage, which, like Assign, fits the target with
 * SetSize and then overwrites its pixels through Clone32_. Changed renews the stamp before it
 * calls OnChange, so a listener already sees the new one. The non-const Image() renews the stamp
 * without calling OnChange.
 */
#include "imaging/bitmap32.h"

#include <atomic>

#include "imaging/custom_log.h"
#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/png_encoder.h"

namespace imaging {

namespace gfx = platform::graphics;

const platform::ClassInfo& TBitmap32::StaticClass() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<TBitmap32>("TBitmap32", &platform::TPersistent::StaticClass()).Build();
  return info;
}

TBitmap32::TBitmap32() : FImage(std::make_unique<gfx::Image>()) { Restamp(); }

void TBitmap32::Restamp() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the count before the addition, so the first stamp is 1, not the field's
  // initial 0. Relaxed order is enough: only uniqueness matters here.
  FStamp = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TBitmap32::~TBitmap32() = default;

void TBitmap32::SetSize(int Width, int Height) {
  if (Width == FWidth && Height == FHeight) return;
  FWidth = Width;
  FHeight = Height;
  FImage = gfx::Image::CreateFromScan0(Width, Height);
  Changed();
}

void TBitmap32::Changed() {
  Restamp();
  if (OnChange) OnChange();
}

void TBitmap32::AssignImage(const gfx::Image* Image) {
  if (!Image) return;
  FDensity = 1.0;
  CloneImage32(*Image, *this);
  // Needed even if SetSize has already called OnChange: that call came before the pixels were
  // copied, and with an unchanged size there was none.
  Changed();
}

void TBitmap32::Assign(const platform::TPersistent* Source) {
  if (!Source) throw platform::EConvertError::CannotAssign("nil", "TBitmap32");
  if (const auto* bitmap = dynamic_cast<const TBitmap32*>(Source)) {
    // Set before the copy, so that an OnChange raised by its SetSize already sees the new density.
    FDensity = bitmap->FDensity;
    CloneBitmap32(*bitmap, *this);
  }
}

bool TBitmap32::IsTransparent(int X, int Y) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
  gfx::BitmapData data;
  if (FImage->LockBits(gfx::ImageLockMode::Read, &data) != gfx::Status::Ok) return false;
  // Alpha is the fourth byte of a pixel: X = 2 reads byte 4 * 2 + 3 = 11 of row Y.
  const bool transparent = data.Scan0[static_cast<std::ptrdiff_t>(Y) * data.Stride + 4 * X + 3] == 0;
  FImage->UnlockBits(&data);
  return transparent;
}

void TBitmap32::DefineProperties(platform::TFiler& Filer) {
  platform::TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Bitmap", [this](const std::vector<std::uint8_t>& bytes) { ReadData(bytes); },
      [this](std::vector<std::uint8_t>& bytes) { WriteData(bytes); }, true);
}

void TBitmap32::ReadData(const std::vector<std::uint8_t>& Stream) {
  const std::unique_ptr<gfx::Image> decoded = gfx::DecodeImageFromBytes(Stream.data(), Stream.size());
  AssignImage(decoded.get());
}

void TBitmap32::WriteData(std::vector<std::uint8_t>& Stream) const {
  // The status is of no interest: an empty image writes nothing.
  gfx::EncodePng(*FImage, Stream);
}

bool Clone32_(const gfx::Image& Source, gfx::Image& Dest, const TImageRect& DestRect, int SrcX, int SrcY,
              int SrcWidth, int SrcHeight) {
  return Logged("Clone32_ ", [&] {
    gfx::Graphics graphics(Dest);
    // Replaces alpha along with the colours; with blending, old pixels of Dest would show through
    // transparent parts of Source.
    graphics.SetCompositingMode(gfx::CompositingMode::SourceCopy);
    return graphics.DrawImageRectRect(Source, DestRect.X, DestRect.Y, DestRect.Width, DestRect.Height, SrcX, SrcY,
                                      SrcWidth, SrcHeight) == gfx::Status::Ok;
  });
}

bool CloneBitmap32(const TBitmap32& Source, TBitmap32& Dest) {
  Dest.SetSize(Source.Width(), Source.Height());
  return Clone32_(Source.Image(), Dest.Image(), Dest.ImageRect(), 0, 0, Source.Width(), Source.Height());
}

bool CloneImage32(const gfx::Image& Image, TBitmap32& Dest) {
  Dest.SetSize(Image.Width(), Image.Height());
  return Clone32_(Image, Dest.Image(), Dest.ImageRect(), 0, 0, Image.Width(), Image.Height());
}

}  // namespace imaging
