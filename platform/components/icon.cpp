/*
 * Keeps one straight-alpha picture of 4 bytes a pixel and stores it as the binary property "Data".
 * SetImage is the gate for pictures given by the program and for those decoded from a stored form,
 * so FImage holds either a matching size and buffer or nothing.
 */
#include "platform/components/icon.h"

#include <cstring>

#include "platform/components/class_info.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/png_encoder.h"

namespace platform {

const ClassInfo& TIcon::StaticClass() {
  static const ClassInfo info = ClassBuilder<TIcon>("TIcon", &TPersistent::StaticClass()).Build();
  return info;
}

void TIcon::SetImage(TIconImage Value) {
  // The width is widened before multiplying, so the product is formed in size_t. A 16 by 16
  // picture must bring exactly 16 * 16 * 4 = 1024 bytes.
  const bool fits = Value.Width > 0 && Value.Height > 0 &&
                    Value.Pixels.size() == static_cast<std::size_t>(Value.Width) * Value.Height * 4;
  FImage = fits ? std::move(Value) : TIconImage{};
}

void TIcon::Assign(const TPersistent* Source) {
  const auto* icon = dynamic_cast<const TIcon*>(Source);
  if (!icon) return TPersistent::Assign(Source);
  if (icon != this) FImage = icon->FImage;
}

void TIcon::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data",
      [this](const std::vector<std::uint8_t>& bytes) {
        const auto image = graphics::DecodeImageFromBytes(bytes.data(), bytes.size());
        TIconImage picture;
        if (!image->Empty()) {
          picture.Width = image->Width();
          picture.Height = image->Height();
          // Copies whole rows, so only a stride of Width * 4 gives the byte count SetImage
          // accepts.
          picture.Pixels.assign(image->Bits(), image->Bits() + image->Stride() * image->Height());
        }
        SetImage(std::move(picture));
      },
      [this](std::vector<std::uint8_t>& bytes) {
        const auto image = graphics::Image::CreateFromScan0(FImage.Width, FImage.Height);
        if (image->Empty()) return;
        std::memcpy(image->Bits(), FImage.Pixels.data(), FImage.Pixels.size());
        graphics::EncodePng(*image, bytes);
      },
      !Empty());
}

}  // namespace platform
