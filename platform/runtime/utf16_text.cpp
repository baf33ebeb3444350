/*
 * Converts UTF-16 bytes to UTF-8 and back, one code point at a time, with no state kept between
 * calls. Towards UTF-8, units are read in the given byte order, surrogate pairs are joined and the
 * result is encoded. Towards UTF-16, each sequence is decoded and written as one unit or as a
 * pair. Malformed input raises no error: it is replaced or carried through.
 */
#include "platform/runtime/utf16_text.h"

#include <cstdint>

namespace platform {
namespace {

// Reads two bytes without a bounds check, so at + 1 must lie inside the text. The casts to
// unsigned keep bytes from 0x80 up from sign-extending into the result.
std::uint32_t UnitAt(std::string_view bytes, std::size_t at, TByteOrder order) {
  const auto a = static_cast<unsigned char>(bytes[at]);
  const auto b = static_cast<unsigned char>(bytes[at + 1]);
  return order == TByteOrder::LittleEndian ? (a | b << 8) : (a << 8 | b);
}

// Lone surrogates take the three-byte branch like other values below 0x10000. U+20AC becomes E2 82
// AC.
void PutUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void PutUnit(std::string& out, std::uint32_t unit, TByteOrder order) {
  const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
  out += order == TByteOrder::LittleEndian ? lo : hi;
  out += order == TByteOrder::LittleEndian ? hi : lo;
}

// False past the end, so a sequence cut off by the end of the text counts as malformed.
bool IsContinuation(std::string_view s, std::size_t at) {
  return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

// The code point starting at `at` and its length; surrogates are accepted (see the header),
// anything else malformed is one byte of U+FFFD.
std::uint32_t NextCodePoint(std::string_view s, std::size_t at, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[at]);
  const auto cont = [&](std::size_t i) { return static_cast<std::uint32_t>(s[at + i]) & 0x3F; };
  length = 1;
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0 && IsContinuation(s, at + 1)) {
    const std::uint32_t cp = (c & 0x1Fu) << 6 | cont(1);
    // Refuses overlong forms: C0 80 would decode to 0, so each of its two bytes becomes U+FFFD
    // instead.
    if (cp >= 0x80) {
      length = 2;
      return cp;
    }
  } else if ((c & 0xF0) == 0xE0 && IsContinuation(s, at + 1) && IsContinuation(s, at + 2)) {
    const std::uint32_t cp = (c & 0x0Fu) << 12 | cont(1) << 6 | cont(2);
    if (cp >= 0x800) {
      length = 3;
      return cp;
    }
  } else if ((c & 0xF8) == 0xF0 && IsContinuation(s, at + 1) && IsContinuation(s, at + 2) &&
             IsContinuation(s, at + 3)) {
    const std::uint32_t cp = (c & 0x07u) << 18 | cont(1) << 12 | cont(2) << 6 | cont(3);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      length = 4;
      return cp;
    }
  }
  return 0xFFFD;
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, TByteOrder order) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = UnitAt(bytes, 2 * i, order);
    // A high surrogate in the last unit has no partner to read and is encoded alone.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = UnitAt(bytes, 2 * (i + 1), order);
      if (low >= 0xDC00 && low < 0xE000) {
        PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    PutUtf8(out, u);
  }
  return out;
}

void AppendUtf16(std::string& out, std::string_view utf8, TByteOrder order) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t length = 1;
    const std::uint32_t cp = NextCodePoint(utf8, at, length);
    // The length is at least 1 even for malformed bytes, so the loop always advances.
    at += length;
    if (cp < 0x10000) {
      PutUnit(out, cp, order);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction, giving the units D83D and DE00.
      PutUnit(out, 0xD800 + ((cp - 0x10000) >> 10), order);
      PutUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), order);
    }
  }
}

}  // namespace platform
