#pragma once
// Decoding of pictures into straight-alpha 32-bit images: PNG, JPEG, BMP (32-bit with
// alpha too), ICO (its largest, deepest entry), GIF (first frame), SVG, EMF and WMF (at
// their own frame size on a transparent background).
//
// A picture that is missing, truncated, of an unknown format, or that declares a size
// beyond the service's limits gives an empty (0 x 0) image and a failure status; the
// declared size is never allocated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/image.h"
#include "platform/graphics/status.h"

namespace platform::graphics {

// How a scalable (SVG) picture is rendered: at its own size times VectorScale. Vector tells
// the caller whether the picture was scalable. Other formats ignore the options.
struct DecodeOptions {
  double VectorScale = 1.0;
  bool* Vector = nullptr;
};

std::unique_ptr<Image> DecodeImageFromBytes(const std::uint8_t* data, std::size_t size,
                                            Status* status = nullptr, const DecodeOptions& options = {});
// `path` is UTF-8. Only a regular file of at most 512 MiB is read; anything else (a folder,
// a FIFO, a device) gives 0 x 0 at once without reading or waiting.
std::unique_ptr<Image> DecodeImageFromFile(const std::string& path, Status* status = nullptr,
                                           const DecodeOptions& options = {});

}  // namespace platform::graphics
