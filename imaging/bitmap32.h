#pragma once
// TBitmap32: the one image type of the system, a 32-bit straight-alpha image (rows of B, G,
// R, A bytes) held as an imaging-service image, and its stored form: the binary property
// "Bitmap" whose payload is exactly a PNG file (empty for an empty image).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/windows/messages.h"
#include "platform/components/persistent.h"

namespace imaging {

// (X, Y, Width, Height): the rectangle form the imaging service takes.
struct TImageRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TImageRect&, const TImageRect&) = default;
};

class TBitmap32 : public platform::TPersistent {
 public:
  using TChangeEvent = std::function<void()>;

  static const platform::ClassInfo& StaticClass();
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }

  TBitmap32();
  ~TBitmap32() override;

  // The pixels; an image object always exists, without pixels while the size is 0 x 0.
  // Handing them out for writing counts as a change of the pixels (see Stamp).
  platform::graphics::Image& Image() {
    Restamp();
    return *FImage;
  }
  const platform::graphics::Image& Image() const { return *FImage; }
  // A number no other state of any picture in this process has had: new at construction,
  // at every change and whenever the pixels are handed out for writing. Equal stamps mean
  // equal pixels, so what is made from a picture can be kept under its stamp.
  std::uint64_t Stamp() const { return FStamp; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // A new transparent-black image of that size, then Changed; nothing when the size is the
  // current one. A side of 0 or less gives an image without pixels (the sides are kept).
  void SetSize(int Width, int Height);
  void Changed();
  // Takes the size and pixels of `Image` (null: nothing), then Changed.
  void AssignImage(const platform::graphics::Image* Image);
  // Null fails with "Cannot assign a nil to a TBitmap32"; a TBitmap32 is copied pixel for
  // pixel; any other object is ignored.
  void Assign(const platform::TPersistent* Source) override;
  // True when (X, Y) lies in the image and that pixel's alpha is 0.
  bool IsTransparent(int X, int Y);
  TImageRect ImageRect() const { return {0, 0, FWidth, FHeight}; }
  // Pixels per logical pixel: a picture drawn for a screen of scale 2, or a large picture
  // that stands for a smaller one, has more pixels than the size it is shown at. 1 for a new
  // picture and after AssignImage; Assign copies it. Never stored.
  double Density() const { return FDensity; }
  void SetDensity(double Value) { FDensity = Value > 0 ? Value : 1.0; }
  platform::TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }

  void DefineProperties(platform::TFiler& Filer) override;
  // The stored payload: decoded (any format the decoder knows; empty or bad bytes give
  // 0 x 0), then AssignImage.
  void ReadData(const std::vector<std::uint8_t>& Stream);
  // The PNG file of the image; nothing for an empty image.
  void WriteData(std::vector<std::uint8_t>& Stream) const;

  // Set once by an owning TBitmap32Item.
  TChangeEvent OnChange;

 private:
  void Restamp();

  std::unique_ptr<platform::graphics::Image> FImage;
  std::uint64_t FStamp = 0;
  int FWidth = 0;
  int FHeight = 0;
  double FDensity = 1.0;
};

// Copies the (SrcX, SrcY, SrcWidth, SrcHeight) part of Source into DestRect of Dest,
// replacing the pixels (all four channels); scaled with the default filter when the sizes
// differ. True when the draw succeeded; errors are logged with "Clone32_ ".
bool Clone32_(const platform::graphics::Image& Source, platform::graphics::Image& Dest, const TImageRect& DestRect,
              int SrcX, int SrcY, int SrcWidth, int SrcHeight);
// Dest takes Source's size and pixels.
bool CloneBitmap32(const TBitmap32& Source, TBitmap32& Dest);
// Dest takes the image's size and pixels; an empty image makes Dest 0 x 0.
bool CloneImage32(const platform::graphics::Image& Image, TBitmap32& Dest);

}  // namespace imaging
