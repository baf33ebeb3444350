/*
 * Decodes a picture file into an image the caller owns, replacing what the pointer held; the
 * decoded image is not examined, so only a raised error gives false.
 */
#include "imaging/load_from_file.h"

#include "imaging/custom_log.h"
#include "platform/graphics/image_decoder.h"

namespace imaging {

bool LoadFromFile(std::unique_ptr<platform::graphics::Image>& GPBitmap, const std::string& FileName) {
  return Logged("LoadFromFile(GPBitmap: TGPBitmap; FileName: String) ", [&] {
    GPBitmap = platform::graphics::DecodeImageFromFile(FileName);
    return true;
  });
}

bool LoadFromFile(std::unique_ptr<platform::graphics::Image>& GPBitmap, const std::string& FileName, double VectorScale,
                  bool& IsVector) {
  // Cleared before the decode so that the flag has a value even when an error ends the call early.
  IsVector = false;
  return Logged("LoadFromFile(GPBitmap: TGPBitmap; FileName: String) ", [&] {
    GPBitmap = platform::graphics::DecodeImageFromFile(FileName, nullptr, {VectorScale, &IsVector});
    return true;
  });
}

}  // namespace imaging
