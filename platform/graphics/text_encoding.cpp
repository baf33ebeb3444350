/*
 * Decodes bytes in the locale's encoding to UTF-16 through a QString, by explicit length.
 */
#include "platform/graphics/text_encoding.h"

#include <QString>

namespace platform::graphics {

std::u16string SystemToUtf16(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

}  // namespace platform::graphics
