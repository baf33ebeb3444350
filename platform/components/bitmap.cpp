/*
 * Keeps pixels in one unpadded byte buffer whose layout follows from the width, height and format,
 * so these fields and the buffer must change together. Resizing and format conversion fill a new
 * buffer first and then swap it in. Changes end in Changed, which fires OnChange; a picture owns
 * one bitmap and relays that event as its own.
 */
#include "platform/components/bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/components/class_info.h"
#include "platform/runtime/errors.h"

namespace platform {
namespace {

// At 4 bytes a pixel the largest bitmap takes 1 GiB.
constexpr int kMaxSide = 16384;

}  // namespace

const ClassInfo& TBitmap::StaticClass() {
  static const ClassInfo info = ClassBuilder<TBitmap>("TBitmap", &TPersistent::StaticClass()).Build();
  return info;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth > kMaxSide || AHeight > kMaxSide) throw Exception("Bitmap too large");
  if (AWidth == FWidth && AHeight == FHeight) return;
  // The part that both sizes cover is kept, as when a canvas grows or shrinks.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(AWidth) * AHeight * BytesPerPixel(), 0);
  // The new buffer is all zeros, which would make 32-bit pixels transparent; byte 3 of each pixel
  // is its alpha.
  if (FPixelFormat == pf32bit)
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // Rows are copied one by one because their length differs between the buffers: widening from 2
  // to 3 pixels at 24 bits copies 6 bytes into each 9-byte row. RowBytes still answers for the old
  // width here, so FWidth may change only after the loop.
  const std::size_t keep = static_cast<std::size_t>(std::min(FWidth, AWidth)) * BytesPerPixel();
  for (int y = 0; y < std::min(FHeight, AHeight); ++y)
    if (keep) std::memcpy(pixels.data() + y * static_cast<std::size_t>(AWidth) * BytesPerPixel(),
                          FPixels.data() + y * RowBytes(), keep);
  FWidth = AWidth;
  FHeight = AHeight;
  FPixels = std::move(pixels);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (FPixelFormat == Value) return;
  const std::size_t count = static_cast<std::size_t>(FWidth) * FHeight;
  std::vector<std::uint8_t> pixels(count * (Value == pf32bit ? 4 : 3));
  for (std::size_t i = 0; i < count; ++i) {
    if (Value == pf32bit) {
      std::memcpy(&pixels[i * 4], &FPixels[i * 3], 3);
      pixels[i * 4 + 3] = 255;
    } else {
      std::memcpy(&pixels[i * 3], &FPixels[i * 4], 3);
    }
  }
  // Set only once the loop has read FPixels in its old layout.
  FPixelFormat = Value;
  FPixels = std::move(pixels);
  Changed();
}

// The pointer is good only until the buffer is replaced, as SetSize, SetPixelFormat or Assign may
// do.
std::uint8_t* TBitmap::ScanLine(int Y) {
  if (Y < 0 || Y >= FHeight) throw Exception("Scan line index out of range");
  Changed();
  return FPixels.data() + static_cast<std::size_t>(Y) * RowBytes();
}

const std::uint8_t* TBitmap::ScanLine(int Y) const {
  if (Y < 0 || Y >= FHeight) throw Exception("Scan line index out of range");
  return FPixels.data() + static_cast<std::size_t>(Y) * RowBytes();
}

void TBitmap::FillRect(const TRect& R, TColor Color) {
  // Right and Bottom are exclusive: a rectangle from -5 to 3 fills columns 0 to 2. When nothing is
  // left after clipping, OnChange does not fire.
  const int left = std::max(0, R.Left);
  const int top = std::max(0, R.Top);
  const int right = std::min(FWidth, R.Right);
  const int bottom = std::min(FHeight, R.Bottom);
  if (left >= right || top >= bottom) return;
  const std::uint32_t rgb = ColorToRgb(Color);
  // Blue comes first, as in the buffer; at 24 bits only the first three bytes are copied and the
  // alpha stays behind.
  const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb >> 16), 255};
  const int bpp = BytesPerPixel();
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = FPixels.data() + static_cast<std::size_t>(y) * RowBytes();
    for (int x = left; x < right; ++x) std::memcpy(row + static_cast<std::size_t>(x) * bpp, pixel, bpp);
  }
  Changed();
}

TColor TBitmap::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  const std::uint8_t* p = FPixels.data() + static_cast<std::size_t>(Y) * RowBytes() + static_cast<std::size_t>(X) * BytesPerPixel();
  // TColor has red in its low byte while the buffer starts with blue, so the bytes swap ends: 1,
  // 2, 3 become 3 | 2 << 8 | 1 << 16.
  return static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16));
}

void TBitmap::Assign(const TPersistent* Source) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(Source);
  if (!bitmap) return TPersistent::Assign(Source);
  if (bitmap == this) return;
  FWidth = bitmap->FWidth;
  FHeight = bitmap->FHeight;
  FPixelFormat = bitmap->FPixelFormat;
  FPixels = bitmap->FPixels;
  Changed();
}

const ClassInfo& TPicture::StaticClass() {
  static const ClassInfo info = ClassBuilder<TPicture>("TPicture", &TPersistent::StaticClass()).Build();
  return info;
}

TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {
  // The handler captures this picture, which owns the bitmap. Giving the bitmap another OnChange
  // cuts the picture off from its changes.
  FBitmap->OnChange = TNotifyEvent([this](TObject*) { OnChange(this); });
}

void TPicture::Assign(const TPersistent* Source) {
  if (const auto* picture = dynamic_cast<const TPicture*>(Source)) return FBitmap->Assign(picture->Bitmap());
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) return FBitmap->Assign(bitmap);
  TPersistent::Assign(Source);
}

}  // namespace platform
