#pragma once
// A picture in memory that the program draws into: 24-bit (B, G, R) or 32-bit (B, G, R, A)
// pixels, rows of Width * 3 or Width * 4 bytes without padding, top row first.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/components/color.h"
#include "platform/components/event.h"
#include "platform/components/persistent.h"
#include "platform/windows/messages.h"

namespace platform {

enum TPixelFormat : std::uint8_t { pf24bit, pf32bit };

class TBitmap : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Pixels of a new size are black (and opaque for 32 bits); negative sizes count as 0.
  // Fails with "Bitmap too large" beyond 16384 x 16384 pixels.
  void SetSize(int AWidth, int AHeight);
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  // Changing the format converts the pixels (32 to 24 drops the alpha).
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  int BytesPerPixel() const { return FPixelFormat == pf32bit ? 4 : 3; }

  // Row y (0 at the top); fails with "Scan line index out of range". Asking for a row to
  // write counts as a change: whoever shows the bitmap shows the new pixels.
  std::uint8_t* ScanLine(int Y);
  const std::uint8_t* ScanLine(int Y) const;
  // Fills the part of R inside the bitmap with a colour (opaque for 32 bits).
  void FillRect(const TRect& R, TColor Color);
  // The colour of one pixel (0 outside the bitmap).
  TColor Pixel(int X, int Y) const;

  void Assign(const TPersistent* Source) override;

  // After every change of the size, the format or the pixels.
  TNotifyEvent OnChange;

 private:
  void Changed() { OnChange(this); }
  std::size_t RowBytes() const { return static_cast<std::size_t>(FWidth) * BytesPerPixel(); }

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pf24bit;
  std::vector<std::uint8_t> FPixels;
};

// What an image shows: one bitmap.
class TPicture : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  TPicture();
  TBitmap* Bitmap() const { return FBitmap.get(); }
  int Width() const { return FBitmap->Width(); }
  int Height() const { return FBitmap->Height(); }
  void Assign(const TPersistent* Source) override;

  // After every change of the bitmap.
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> FBitmap;
};

}  // namespace platform
