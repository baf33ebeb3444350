#pragma once
// The platform's icon picture as a stored object: straight-alpha pixels whose stored form is
// the binary property "Data", a PNG file (nothing for an empty icon). Its address is the
// handle the tray service takes.
#include <cstdint>
#include <vector>

#include "platform/components/persistent.h"
#include "platform/windows/tray_icon.h"

namespace platform {

class TIcon : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  bool Empty() const { return FImage.Pixels.empty(); }
  int Width() const { return FImage.Width; }
  int Height() const { return FImage.Height; }
  // The picture for the tray service; null while the icon is empty.
  HICON Handle() const { return Empty() ? nullptr : &FImage; }
  const TIconImage& Image() const { return FImage; }
  // Takes the picture; pixels that do not match the size make the icon empty.
  void SetImage(TIconImage Value);

  // Null fails as for any persistent; another icon's picture is copied.
  void Assign(const TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;

 private:
  TIconImage FImage;
};

}  // namespace platform
