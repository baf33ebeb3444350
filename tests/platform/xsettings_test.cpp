/*
 * Builds XSETTINGS property bytes by hand and checks that ParseXSettingsString finds string
 * settings by name in little and big byte order. SettingsBytes writes a 12-byte header when
 * constructed, and each Add appends one record and rewrites the count in that header. A test adds
 * its settings first and passes `bytes` to the parser once the last one is in.
 */
#include "platform/desktop/x11_xsettings.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// The property's bytes as a settings manager writes them, in either byte order.
class SettingsBytes {
 public:
  explicit SettingsBytes(bool big) : big_(big) {
    bytes.push_back(big ? 1 : 0);
    bytes.insert(bytes.end(), 3, 0);
    Word(7, 4);  // serial
    Word(0, 4);  // count, set by each Add
  }
  void Add(int type, const std::string& name, const std::vector<std::uint8_t>& value) {
    bytes.push_back(static_cast<std::uint8_t>(type));
    bytes.push_back(0);
    Word(static_cast<std::uint32_t>(name.size()), 2);
    Padded(name);
    Word(1, 4);  // last change
    bytes.insert(bytes.end(), value.begin(), value.end());
    ++count_;
    // The count starts at byte 8, after the order byte, three zeros and the 4-byte serial.
    const std::size_t at = 8;
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count_ >> (8 * (big_ ? 3 - i : i)));
  }
  std::vector<std::uint8_t> String(const std::string& s) {
    // A scratch builder in the same byte order, its header dropped so that only the length and the
    // padded text remain.
    SettingsBytes v(big_);
    v.bytes.clear();
    v.Word(static_cast<std::uint32_t>(s.size()), 4);
    v.Padded(s);
    return v.bytes;
  }
  std::vector<std::uint8_t> bytes;

 private:
  void Word(std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * (big_ ? size - 1 - i : i))));
  }
  void Padded(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    // Zeros up to the next multiple of 4: a 17-byte name gets 3, an 8-byte one none.
    bytes.insert(bytes.end(), (4 - s.size() % 4) % 4, 0);
  }
  bool big_;
  std::uint32_t count_ = 0;
};

TEST(XSettings, StringSettingAmongOthersInBothByteOrders) {
  for (const bool big : {false, true}) {
    SettingsBytes s(big);
    s.Add(0, "Net/DoubleClickTime", {0, 0, 1, 144});
    s.Add(2, "Gtk/Color", std::vector<std::uint8_t>(8, 255));
    s.Add(1, "Gtk/FontName", s.String("Sans 10"));
    s.Add(1, "Net/IconThemeName", s.String("Adwaita"));
    EXPECT_EQ(ParseXSettingsString(s.bytes, "Net/IconThemeName").value_or("<none>"), "Adwaita") << big;
    EXPECT_EQ(ParseXSettingsString(s.bytes, "Gtk/FontName").value_or("<none>"), "Sans 10") << big;
    EXPECT_FALSE(ParseXSettingsString(s.bytes, "Net/DoubleClickTime")) << big;  // not a string
    EXPECT_FALSE(ParseXSettingsString(s.bytes, "Net/ThemeName")) << big;
    // Cut anywhere inside the last setting: malformed, nothing read past the end.
    for (std::size_t cut = s.bytes.size() - 1; cut > s.bytes.size() - 36; --cut) {
      // The last record takes 40 bytes (4 + 20 + 4 + 12), so the 35 cuts all fall inside it. The
      // first loses just the padding zero after "Adwaita" and must fail too.
      const std::vector<std::uint8_t> part(s.bytes.begin(), s.bytes.begin() + static_cast<long>(cut));
      EXPECT_FALSE(ParseXSettingsString(part, "Net/IconThemeName")) << big << " cut at " << cut;
    }
  }
  EXPECT_FALSE(ParseXSettingsString({}, "Net/IconThemeName"));
}

}  // namespace
}  // namespace platform::x11
