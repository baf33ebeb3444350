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

}  // namespace imaging
