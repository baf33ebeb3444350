// The settings file from any bytes, then written: reading never fails, and a write keeps
// its promises.
//
// The input is the file, except its last bytes, which choose up to six writes (kind, section,
// key, value). Names come from the file's own sections and keys (sometimes in another case)
// or are made up; values are pieces of the file, runs of the characters the format treats
// specially, integers and floats from raw bits.
//
// What the format holds, and so what must read back the same (from the object at once, and
// from the file after UpdateFile):
//   - names: blanks around them do not count; no line break; a section name without ']'; a
//     key name without '=' that does not start with ';' or '['. Case does not count (ASCII).
//   - strings: any bytes, line breaks read back as blanks, cut at MaxValueLength; in a UTF-16
//     file only valid UTF-8 (other bytes are written as U+FFFD).
//   - integers: every 32-bit value.
//   - floats: finite ones up to 1.79769313486231E308 in magnitude (what 15 significant digits
//     can name), to 15 significant digits.
// And every line of the file that does not hold a key we wrote is still in the new file, in
// the same order, byte for byte (a UTF-16 file's odd last byte stays last).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/ini_file.h"

namespace {

using std::string;

[[noreturn]] void Fault(const string& what) {
  std::fprintf(stderr, "ini_file_fuzz: %s\n", what.c_str());
  __builtin_trap();
}

string Printable(const string& s) {
  string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }
string TrimBlanks(string s) {
  while (!s.empty() && Blank(s.back())) s.pop_back();
  size_t first = 0;
  while (first < s.size() && Blank(s[first])) ++first;
  return s.substr(first);
}
string LowerAscii(string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
string FlipCase(string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Strict UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(const string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// A UTF-16 unit sequence as UTF-8; a lone surrogate as its own three bytes.
string FromUtf16(const string& bytes, bool bigEndian) {
  string out;
  auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<std::uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
  };
  auto put = [&out](std::uint32_t cp) {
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
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t v = unit(i + 2);
      if (v >= 0xDC00 && v < 0xE000) {
        put(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    put(u);
  }
  return out;
}

// The file as lines: each line's bytes as they stand in the file (without its line end and
// without the byte-order mark) and its text (UTF-8, without blanks).
struct FileLines {
  std::optional<bool> utf16BigEndian;
  std::optional<char> oddByte;
  string mark;  // the byte-order mark
  std::vector<string> raw;
  std::vector<string> text;
};

FileLines SplitLines(string bytes) {
  FileLines f;
  const size_t unitSize = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ? 2 : 1;
  if (unitSize == 2) {
    f.utf16BigEndian = bytes[0] == '\xFE';
    if (bytes.size() % 2) {
      f.oddByte = bytes.back();
      bytes.pop_back();
    }
  }
  const auto isNewline = [&](size_t i) {
    if (unitSize == 1) return bytes[i] == '\n';
    return *f.utf16BigEndian ? bytes[i] == 0 && bytes[i + 1] == '\n' : bytes[i] == '\n' && bytes[i + 1] == 0;
  };
  size_t begin = 0;
  for (size_t i = 0; i < bytes.size(); i += unitSize) {
    if (isNewline(i)) {
      f.raw.push_back(bytes.substr(begin, i - begin));
      begin = i + unitSize;
    }
  }
  const bool open = begin < bytes.size();
  if (open) f.raw.push_back(bytes.substr(begin));
  // The byte-order mark is the file's, not its first line's: text added to a file that holds
  // only the mark follows it on the same line.
  if (!f.raw.empty()) {
    const size_t mark = unitSize == 2 ? 2 : f.raw[0].starts_with("\xEF\xBB\xBF") ? 3 : 0;
    f.mark = f.raw[0].substr(0, mark);
    f.raw[0].erase(0, mark);
    if (open && f.raw.size() == 1 && f.raw[0].empty()) f.raw.clear();
  }
  // A '\r' before the '\n' belongs to the line end: a last line that had none may gain one.
  for (string& line : f.raw) {
    const bool cr = unitSize == 1 ? line.ends_with('\r')
                    : *f.utf16BigEndian ? line.ends_with(string("\0\r", 2)) : line.ends_with(string("\r\0", 2));
    if (cr) line.resize(line.size() - unitSize);
  }
  for (size_t n = 0; n < f.raw.size(); ++n) {
    string t = f.raw[n];
    if (unitSize == 2) t = FromUtf16(t, *f.utf16BigEndian);
    f.text.push_back(TrimBlanks(t));
  }
  return f;
}

// The key a line holds, if any.
std::optional<string> KeyOfLine(const string& text) {
  if (text.empty() || text[0] == ';' || text[0] == '[') return std::nullopt;
  const size_t eq = text.find('=');
  if (eq == string::npos) return std::nullopt;
  return TrimBlanks(text.substr(0, eq));
}
std::optional<string> SectionOfLine(const string& text) {
  if (text.empty() || text[0] != '[') return std::nullopt;
  return TrimBlanks(text.substr(1, text.find(']') == string::npos ? string::npos : text.find(']') - 1));
}

bool HoldableSection(const string& name) {
  const string t = TrimBlanks(name);
  return !t.empty() && t.find_first_of("\r\n]") == string::npos;
}
bool HoldableKey(const string& name) {
  const string t = TrimBlanks(name);
  return !t.empty() && t.find_first_of("\r\n=") == string::npos && t[0] != ';' && t[0] != '[';
}

string ReadFile(const string& path) {
  std::ifstream in(path, std::ios::binary);
  return string(std::istreambuf_iterator<char>(in), {});
}

struct Expected {
  enum Kind { String, Integer, Float } kind;
  string section, key;
  string text;
  std::int32_t integer = 0;
  double number = 0;
};

void CheckReadBack(const platform::TIniFile& ini, const Expected& e, const char* when) {
  const string where = string(when) + " [" + Printable(e.section) + "] " + Printable(e.key) + ": ";
  switch (e.kind) {
    case Expected::String: {
      const string got = ini.ReadString(e.section, e.key, "\x01no value");
      if (got != e.text) Fault(where + "read '" + Printable(got) + "', wrote '" + Printable(e.text) + "'");
      break;
    }
    case Expected::Integer: {
      const std::int32_t got = ini.ReadInteger(e.section, e.key, e.integer ^ 1);
      if (got != e.integer) Fault(where + "read " + std::to_string(got) + ", wrote " + std::to_string(e.integer));
      break;
    }
    case Expected::Float: {
      const double got = ini.ReadFloat(e.section, e.key, std::nan(""));
      const double tolerance = std::max(std::fabs(e.number) * 1e-14, std::numeric_limits<double>::denorm_min());
      if (!(std::fabs(got - e.number) <= tolerance)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "read %.17g, wrote %.17g", got, e.number);
        Fault(where + buf);
      }
      break;
    }
  }
}

string Folder() {
  static const string folder = [] {
    string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + string("/ini_file_fuzz.XXXXXX");
    if (!mkdtemp(pattern.data())) Fault("no temporary folder");
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  struct Choice {
    std::uint8_t kind, section, key;
    std::uint64_t bits;
  };
  std::vector<Choice> choices(in.ConsumeIntegralInRange<size_t>(0, 6));
  for (Choice& c : choices) {
    c.kind = in.ConsumeIntegral<std::uint8_t>();
    c.section = in.ConsumeIntegral<std::uint8_t>();
    c.key = in.ConsumeIntegral<std::uint8_t>();
    c.bits = in.ConsumeIntegral<std::uint64_t>();
  }
  const string original = in.ConsumeRemainingBytesAsString();

  const string path = Folder() + "/config.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(original.data(), static_cast<std::streamsize>(original.size()));
  const FileLines before = SplitLines(original);

  // The file's own names.
  std::vector<string> sections, keys;
  for (const string& t : before.text) {
    if (auto s = SectionOfLine(t); s && HoldableSection(*s)) sections.push_back(*s);
    if (auto k = KeyOfLine(t); k && HoldableKey(*k)) keys.push_back(*k);
  }

  platform::TIniFile ini(path);
  for (const string& s : sections)
    for (size_t k = 0; k < keys.size() && k < 8; ++k) (void)ini.ReadString(s, keys[k], "");

  const auto pickName = [](const std::vector<string>& pool, std::uint8_t choice, const char* made) {
    if (choice < 160 && !pool.empty()) {
      const string& name = pool[choice % pool.size()];
      return choice & 1 ? FlipCase(name) : name;
    }
    string name = string(choice & 1 ? " " : "") + made + std::to_string(choice % 7);
    return choice & 2 ? name + "\t" : name;
  };
  // Runs of the characters that reading treats specially.
  const auto specials = [](std::uint64_t bits) {
    static const char alphabet[] = " \t\"'=;[]\r\nA\0\xC3\xA9#x";
    string s;
    for (int n = static_cast<int>(bits & 15); n > 0; --n) {
      bits >>= 4;
      s += alphabet[bits & 15];
    }
    return s;
  };

  // INI_FUZZ_VERBOSE=1 prints the writes and the new file, to follow a finding.
  static const bool verbose = std::getenv("INI_FUZZ_VERBOSE") != nullptr;
  std::map<std::pair<string, string>, Expected> expected;
  for (const Choice& c : choices) {
    Expected e{};
    e.section = pickName(sections, c.section, "Section");
    e.key = pickName(keys, c.key, "Key");
    if (!HoldableSection(e.section) || !HoldableKey(e.key)) continue;
    switch (c.kind % 4) {
      case 0:
        e.kind = Expected::Integer;
        e.integer = static_cast<std::int32_t>(c.bits);
        ini.WriteInteger(e.section, e.key, e.integer);
        break;
      case 1:
        e.kind = Expected::Float;
        e.number = std::bit_cast<double>(c.bits);
        if (!std::isfinite(e.number) || std::fabs(e.number) > 1.79769313486231e308) {
          ini.WriteFloat(e.section, e.key, e.number);  // written all the same, not read back
          expected.erase({LowerAscii(TrimBlanks(e.section)), LowerAscii(TrimBlanks(e.key))});
          continue;
        }
        ini.WriteFloat(e.section, e.key, e.number);
        break;
      default: {
        e.kind = Expected::String;
        string value;
        if (c.kind % 4 == 2 && !original.empty()) {
          value = original.substr(c.bits % original.size(), (c.bits >> 32) % 48);
          // Now and then one beyond the longest value a read returns.
          if ((c.bits >> 40 & 15) == 0) while (value.size() <= platform::TIniFile::MaxValueLength) value += value + "x";
        } else {
          value = specials(c.bits);
        }
        if (before.utf16BigEndian && !ValidUtf8(value))
          for (char& ch : value)
            if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
        ini.WriteString(e.section, e.key, value);
        for (char& ch : value)
          if (ch == '\r' || ch == '\n') ch = ' ';
        if (value.size() > platform::TIniFile::MaxValueLength) value.resize(platform::TIniFile::MaxValueLength);
        e.text = value;
      }
    }
    if (verbose)
      std::fprintf(stderr, "write [%s] %s = %s\n", Printable(e.section).c_str(), Printable(e.key).c_str(),
                   e.kind == Expected::String ? Printable(e.text).c_str() : std::to_string(e.kind == Expected::Integer ? e.integer : e.number).c_str());
    expected[{LowerAscii(TrimBlanks(e.section)), LowerAscii(TrimBlanks(e.key))}] = e;
  }
  for (const auto& [name, e] : expected) CheckReadBack(ini, e, "before the update");

  try {
    ini.UpdateFile();
  } catch (const std::exception& e) {
    Fault(string("UpdateFile: ") + e.what());
  }
  const platform::TIniFile again(path);
  for (const auto& [name, e] : expected) CheckReadBack(again, e, "after the update");

  // Lines that hold none of the keys we wrote survive, in order.
  std::vector<string> writtenKeys;
  for (const Choice& c : choices) writtenKeys.push_back(LowerAscii(TrimBlanks(pickName(keys, c.key, "Key"))));
  if (verbose) std::fprintf(stderr, "before:\n%s\nafter:\n%s\n", Printable(original).c_str(), Printable(ReadFile(path)).c_str());
  const FileLines after = SplitLines(ReadFile(path));
  if (before.utf16BigEndian != after.utf16BigEndian) Fault("the file's encoding changed");
  if (before.oddByte != after.oddByte) Fault("the odd last byte of the UTF-16 file was lost");
  if (before.mark != after.mark) Fault("the byte-order mark changed");
  size_t at = 0;
  for (size_t n = 0; n < before.raw.size(); ++n) {
    const auto key = KeyOfLine(before.text[n]);
    bool written = false;
    for (const string& w : writtenKeys) written = written || (key && LowerAscii(*key) == w);
    if (written) continue;
    while (at < after.raw.size() && after.raw[at] != before.raw[n]) ++at;
    if (at == after.raw.size()) Fault("line " + std::to_string(n + 1) + " '" + Printable(before.raw[n]) + "' is gone or out of order");
    ++at;
  }
  return 0;
}
