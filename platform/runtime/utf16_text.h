#pragma once
// UTF-16 text to and from the UTF-8 the program works in, for files that come in UTF-16.
// A lone surrogate in the UTF-16 is carried through as its own three-byte sequence (the
// generalised UTF-8 form) and comes back as the same unit, so text that is only passed
// through survives unit for unit.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class TByteOrder { LittleEndian, BigEndian };

// `bytes` holds whole 16-bit units (an odd last byte is the caller's).
std::string Utf16ToUtf8(std::string_view bytes, TByteOrder order);

// Appends `utf8` as UTF-16 units. Bytes that are not UTF-8 become U+FFFD.
void AppendUtf16(std::string& out, std::string_view utf8, TByteOrder order);

}  // namespace platform
