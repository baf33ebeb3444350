#pragma once
// Loading a picture file into a new imaging-service image.
#include <memory>
#include <string>

#include "platform/graphics/image.h"

namespace imaging {

// GPBitmap := the picture decoded from FileName (UTF-8). A missing or undecodable file still
// answers true, with an image of 0 x 0; false only when an error was raised (and logged).
// The caller owns GPBitmap; AssignImage copies it into a TBitmap32.
bool LoadFromFile(std::unique_ptr<platform::graphics::Image>& GPBitmap, const std::string& FileName);
// The same, with a scalable picture (SVG) rendered at VectorScale times its own size;
// IsVector tells whether the picture was one.
bool LoadFromFile(std::unique_ptr<platform::graphics::Image>& GPBitmap, const std::string& FileName, double VectorScale,
                  bool& IsVector);

}  // namespace imaging
