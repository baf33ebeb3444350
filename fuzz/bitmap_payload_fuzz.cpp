// The stored "Bitmap" payload of an image list item, read through the form reader: the
// payload is the input, wrapped in a stored list. What was read must write and read back
// to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "imaging/bitmaps32_list.h"
#include "platform/components/form_resource.h"
#include "platform/graphics/gui_support.h"

namespace {

std::string StoredList(const std::uint8_t* data, std::size_t size) {
  static const char* hex = "0123456789ABCDEF";
  std::string text = "object Bitmaps32List1: TBitmaps32List\n  Images = <\n    item\n      Bitmap32.Bitmap = {\n        ";
  for (std::size_t i = 0; i < size; ++i) {
    text += hex[data[i] >> 4];
    text += hex[data[i] & 15];
    if (i % 32 == 31) text += "\n        ";
  }
  text += "}\n    end>\nend\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool gui = platform::graphics::EnsureGuiApplication();
  (void)gui;
  auto list = platform::MakeComponent<imaging::TBitmaps32List>(nullptr);
  try {
    platform::ReadComponentText(*list, StoredList(data, size));
  } catch (const std::exception&) {
    return 0;  // a bad stored form is an error, not a crash
  }
  if (list->Images()->Count() != 1) __builtin_trap();
  imaging::TBitmap32* picture = list->GetBitmap(0);
  // Large pictures are legitimate but would make each run slow; the round trip is checked
  // on the many small ones.
  if (static_cast<long long>(picture->Image().Width()) * picture->Image().Height() > (1 << 22)) return 0;
  std::vector<std::uint8_t> png;
  picture->WriteData(png);
  imaging::TBitmap32 back;
  back.ReadData(png);
  if (back.Width() != picture->Image().Width() || back.Height() != picture->Image().Height()) __builtin_trap();
  const auto& a = picture->Image();
  const auto& b = back.Image();
  if (!a.Empty() && std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.Stride()) * a.Height()) != 0)
    __builtin_trap();
  return 0;
}
