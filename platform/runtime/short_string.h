#pragma once
// A text of at most N single-byte characters held inside the object, so that a record
// holding it is copied whole as a plain value. Longer texts are cut to N characters.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t N>
class ShortString {
  static_assert(N <= 255, "the length is kept in one byte");

 public:
  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert implicitly
  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  std::string str() const { return std::string(FData, FLength); }
  std::string_view view() const { return std::string_view(FData, FLength); }
  operator std::string() const { return str(); }  // NOLINT
  std::size_t size() const { return FLength; }
  bool empty() const { return FLength == 0; }
  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }

 private:
  void Assign(std::string_view text) {
    std::size_t n = text.size() < N ? text.size() : N;
    // A cut inside a multi-byte character drops that character's lead bytes rather than
    // leaving half of it.
    if (n < text.size()) {
      std::size_t lead = n;
      while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
      if (lead < n && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0xC0) n = lead;
    }
    std::memcpy(FData, text.data(), n);
    FLength = static_cast<std::uint8_t>(n);
  }

  std::uint8_t FLength = 0;
  char FData[N] = {};
};

}  // namespace platform
