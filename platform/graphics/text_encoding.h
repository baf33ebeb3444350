#pragma once
// The system's single-byte texts (the locale's encoding) as the UTF-16 the text service takes.
#include <string>

namespace platform::graphics {

std::u16string SystemToUtf16(const std::string& text);

}  // namespace platform::graphics
