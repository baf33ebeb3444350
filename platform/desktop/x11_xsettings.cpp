/*
 * Looks up one string setting that the desktop's XSETTINGS manager publishes. XSettingsString
 * finds the manager as owner of a per-screen selection, copies its property into a byte vector and
 * hands that to ParseXSettingsString, which needs no display. The parser walks the entries in
 * order through a cursor and gives up at the first one that does not fit.
 */
#include "platform/desktop/x11_xsettings.h"

#include "platform/desktop/x11_display.h"

// X11 headers define macros such as None and Bool: included in .cpp files only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::x11 {
namespace {

// Word, Text and Skip advance without checking, so callers ask Has first. The bytes are held by
// reference and must outlive the reader.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, bool bigEndian) : b_(bytes), big_(bigEndian) {}
  // The position is compared first because it may lie past the end, where the unsigned subtraction
  // would wrap to a huge number.
  bool Has(std::size_t n) const { return at_ <= b_.size() && b_.size() - at_ >= n; }
  std::uint32_t Word(int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
      // Takes the most significant byte first: bytes 01 02 give 0x0102 in big order, 0x0201 in
      // little.
      const std::uint32_t byte = b_[at_ + static_cast<std::size_t>(big_ ? i : size - 1 - i)];
      v = (v << 8) | byte;
    }
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  std::string Text(std::size_t n) {
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += (n + 3) & ~std::size_t{3};  // padded to 4 bytes
    return s;
  }
  void Skip(std::size_t n) { at_ += n; }

 private:
  const std::vector<std::uint8_t>& b_;
  bool big_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> ParseXSettingsString(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < 12) return std::nullopt;
  Reader r(bytes, bytes[0] != 0);
  r.Skip(4);  // byte order, padding
  r.Word(4);  // serial
  const std::uint32_t count = r.Word(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!r.Has(4)) return std::nullopt;
    const std::uint32_t type = r.Word(1);
    r.Skip(1);
    const std::uint32_t nameLength = r.Word(2);
    // The extra 4 covers the serial after the name: a length of 5 needs 8 + 4 = 12 bytes.
    if (!r.Has(((nameLength + 3) & ~3u) + 4)) return std::nullopt;
    const std::string key = r.Text(nameLength);
    r.Word(4);  // last change serial
    switch (type) {
      case 0:  // integer
        if (!r.Has(4)) return std::nullopt;
        r.Skip(4);
        break;
      case 1: {  // string
        if (!r.Has(4)) return std::nullopt;
        const std::uint32_t length = r.Word(4);
        if (!r.Has((static_cast<std::size_t>(length) + 3) & ~std::size_t{3})) return std::nullopt;
        std::string value = r.Text(length);
        if (key == name) return value;
        break;
      }
      case 2:  // colour: four 16-bit words
        if (!r.Has(8)) return std::nullopt;
        r.Skip(8);
        break;
      // An unknown type has an unknown length, so the next entry cannot be found.
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> XSettingsString(const std::string& name) {
  Display* dpy = TheDisplay();
  if (!dpy) return std::nullopt;
  const std::string selectionName = "_XSETTINGS_S" + std::to_string(DefaultScreen(dpy));
  const Atom selection = XInternAtom(dpy, selectionName.c_str(), False);
  const Window owner = XGetSelectionOwner(dpy, selection);
  if (owner == 0) return std::nullopt;
  const Atom property = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The owner may go away meanwhile: the request then fails and there is no setting.
  if (XGetWindowProperty(dpy, owner, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) != Success ||
      !data)
    return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // Any other format leaves the vector empty, which the parser answers with none.
  if (format == 8) bytes.assign(data, data + items);
  XFree(data);
  return ParseXSettingsString(bytes, name);
}

}  // namespace platform::x11
